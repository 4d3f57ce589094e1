# ostrel-control: the control panel on a distribution root with the stand-in
# web server as its Apache, run under Wine on the virtual display. Apache is
# installed as a service and started from its row, then stopped and removed
# again (service "ostrel-demo-apache"); screenshots go to $root/screens.
echo "=== ostrel-control: the control panel on $root/ostrel"
croot="$root/ostrel"
shots="$root/screens"
ui="$repo/build/win64/control/ui"
tests="$repo/build/win64/control/tests"
mkdir -p "$croot/apache/bin" "$croot/apache/conf" "$shots"
cp "$ui/ostrel-control.exe" "$croot/"
cp -r "$ui/locale" "$croot/"
cp "$tests/ostrel_test_httpd.exe" "$croot/apache/bin/httpd.exe"
printf 'Ostrel for Windows Version 1.8.2 (built 2013)\r\n' > "$croot/readme_en.txt"
printf '[ServiceNames]\r\nApache=ostrel-demo-apache\r\n[ServicePorts]\r\nApache=8780\r\nApacheSSL=-1\r\n[UserConfigs]\r\nApache=apache\\conf\\extra\\vhosts.conf|php\\php-dev.ini\r\n' \
  > "$croot/ostrel-control.ini"
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
"$repo/tools/wine-run" --timeout 150 "$tests/panel_gui_driver.exe" --demo "$(winpath "$croot")" "$(winpath "$shots")" \
  | tr -d '\r'
for bmp in "$shots"/panel-demo-*.bmp; do
  [ -f "$bmp" ] || continue
  convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp" && echo "screenshot: ${bmp%.bmp}.png"
done
echo "--- the panel's settings and log file after Quit:"
tr -d '\r' < "$croot/ostrel-control.ini" | grep -A4 '^\[WindowSettings\]'
echo "$croot/ostrel-control.log: $(wc -l < "$croot/ostrel-control.log") lines"
