# ostrel-control: the control panel on a distribution root whose five modules
# are the stand-in servers of the Windows tests (Apache, MySQL, FileZilla,
# Corvane, Tomcat), run under Wine on the virtual display. Each module is
# started from its row (Apache, MySQL, FileZilla and Tomcat as services
# installed from their rows, Corvane as a program), its PIDs and ports shown;
# the tray and Config menus and the network window with the stand-ins' ports
# are shown; everything is stopped and the services removed again. Under Wine
# a listening socket's row in the port table names no process, so the
# stand-ins here also hold a connection from each of their ports
# (standin-owner-rows.txt beside each, see control/tests/wine/standin_common.h):
# that is the row the panel sees. Screenshots go to $root/screens.
echo "=== ostrel-control: the control panel on $root/ostrel"
croot="$root/ostrel"
shots="$root/screens"
ui="$repo/build/win64/control/ui"
tests="$repo/build/win64/control/tests"
rm -rf "$croot"
rm -f "$shots"/panel-demo-*
mkdir -p "$croot"/{apache/bin,apache/conf,mysql/bin,FileZillaFTP,CorvaneMail,tomcat/bin,jre/bin} "$shots"
cp "$ui/ostrel-control.exe" "$croot/"
cp -r "$ui/locale" "$croot/"
while read -r standin place; do
  cp "$tests/ostrel_test_$standin.exe" "$croot/$place"
  printf 'yes\r\n' > "$(dirname "$croot/$place")/standin-owner-rows.txt"
done <<'EOF'
httpd apache/bin/httpd.exe
mysqld mysql/bin/mysqld.exe
filezilla FileZillaFTP/filezillaserver.exe
corvane CorvaneMail/corvane.exe
tomcat tomcat/bin/tomcat7.exe
tomcat jre/bin/java.exe
EOF
# Tomcat's scripts as the real ones behave: the service program installs and
# removes its service, the start script starts the Java program and returns.
printf '@echo off\r\nif "%%1"=="remove" goto remove\r\n"%%~dp0tomcat\\bin\\tomcat7.exe" //IS//%%2\r\nexit /b\r\n:remove\r\n"%%~dp0tomcat\\bin\\tomcat7.exe" //DS//%%2\r\n' \
  > "$croot/catalina_service.bat"
printf '@echo off\r\nstart "" "%%~dp0jre\\bin\\java.exe" run\r\n' > "$croot/catalina_start.bat"
printf '@echo off\r\n"%%~dp0jre\\bin\\java.exe" stop\r\n' > "$croot/catalina_stop.bat"
printf 'Ostrel for Windows Version 1.8.2 (built 2013)\r\n' > "$croot/readme_en.txt"
# Ports 18780..18792, one block for the five modules.
printf '[mysqld]\r\nport=18781\r\n' > "$croot/mysql/bin/my.ini"
{
  printf '[ServiceNames]\r\nApache=ostrel-demo-apache\r\nMySQL=ostrel-demo-mysql\r\nFileZilla=ostrel-demo-ftp\r\nTomcat=ostrel-demo-tomcat\r\n'
  printf '[ServicePorts]\r\nApache=18780\r\nApacheSSL=-1\r\nMySQL=18781\r\nFileZilla=18782\r\nFileZillaAdmin=18783\r\n'
  for i in 1 2 3 4 5 6 7; do printf 'Corvane%d=%d\r\n' "$i" $((18783 + i)); done
  printf 'Tomcat=18791\r\nTomcatHTTP=18792\r\n'
  printf '[UserConfigs]\r\nApache=apache\\conf\\extra\\vhosts.conf|php\\php-dev.ini\r\n'
} > "$croot/ostrel-control.ini"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
"$repo/tools/wine-run" --timeout 240 "$tests/panel_gui_driver.exe" --demo "$(winpath "$croot")" "$(winpath "$shots")" \
  | tr -d '\r'
echo "--- screenshots:"
for bmp in "$shots"/panel-demo-*.bmp; do
  [ -f "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp" && echo "screenshot: ${bmp%.bmp}.png"
done
echo "--- the panel's settings and log file after Quit:"
tr -d '\r' < "$croot/ostrel-control.ini" | grep -A4 '^\[WindowSettings\]'
echo "$croot/ostrel-control.log: $(wc -l < "$croot/ostrel-control.log") lines"
