# chaffguard: the tokenizer plug-in shipped with it, CGP_zipnames, lying
# beside the mail server's executable (the stand-in host), natively and as
# CGP_zipnames.dll under Wine: a ZIP attachment's file names become tokens.
echo "=== chaffguard: the CGP_zipnames tokenizer plug-in beside the mail server"
pgbase="$root/chaffguard-plugins"
mkdir -p "$pgbase/server" "$pgbase/server-win" "$pgbase/MAIL/bob"
bin="$repo/build/native/chaffguard/bin"
cp "$bin/chaffguard-host" "$bin/libchaffguard.so" "$bin/plugins/CGP_zipnames.so" "$pgbase/server/"
winbin="$repo/build/win64/chaffguard/bin"
cp "$winbin/chaffguard-host.exe" "$winbin/chaffguard.dll" "$winbin/plugins/CGP_zipnames.dll" "$pgbase/server-win/"
printf '[chaffguard]\r\nEnabled=1\r\nLogFile=cg.log\r\n' > "$pgbase/chaffguard.ini"
{
  printf 'Received: from client (203.0.113.9) by mail.example.com\r\nFrom: Eve <eve@ext.example>\r\n'
  printf 'Subject: your invoice\r\nContent-Type: multipart/mixed; boundary=Z\r\n\r\n'
  printf -- '--Z\r\nContent-Type: text/plain\r\n\r\nplease see the attached invoice\r\n'
  printf -- '--Z\r\nContent-Type: application/zip; name="invoice.zip"\r\nContent-Transfer-Encoding: base64\r\n\r\n'
  base64 -w 76 "$repo/chaffguard/plugins/zipnames/testdata/plain.zip" | sed 's/$/\r/'
  printf -- '--Z--\r\n'
} > "$pgbase/invoice.eml"
echo "--- the archive:"
unzip -l "$repo/chaffguard/plugins/zipnames/testdata/plain.zip" 2>/dev/null | sed -n '4,7p' || true
( cd "$pgbase" && "$pgbase/server/chaffguard-host" --base "$pgbase" --from eve@ext.example --to bob@localhost \
    invoice.eml >/dev/null )
echo "--- native: plug-in tokens learnt in words4.db3:"
if command -v sqlite3 >/dev/null; then
  sqlite3 "$pgbase/words4.db3" "SELECT word, nospamcount FROM words WHERE word LIKE 'pl*%' ORDER BY word"
fi
( cd "$pgbase" && "$repo/tools/wine-run" "$pgbase/server-win/chaffguard-host.exe" --base . \
    --from eve@ext.example --to bob@localhost invoice.eml >/dev/null )
echo "--- after the same message under Wine (CGP_zipnames.dll), the counts are 2:"
if command -v sqlite3 >/dev/null; then
  sqlite3 "$pgbase/words4.db3" "SELECT word, nospamcount FROM words WHERE word LIKE 'pl*%' ORDER BY word"
fi
