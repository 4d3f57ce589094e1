/*
 * Tests the settings file. Start-up creates or updates an INI file named after the executable.
 * Loading reads values into the global config, and bad numbers fall back to defaults. Saving
 * rewrites the file but keeps foreign sections, keys, comments and spacing, and user lists are
 * coded as bar-separated values with optional quotes. A code-page fixture plugs in Latin-1
 * converters to check files in an ANSI code page, UTF-8 files with a signature, and the switch to
 * UTF-8. Failures go to a recording message box, and a failing file layer checks that a save
 * failing at any step keeps the old file.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/translate.h"
#include "fake_files.h"
#include "recording_message_box.h"
#include "testutil.h"

namespace {

using control::DecodeList;
using control::EncodeList;
using control::LoadSettings;
using control::SaveSettings;
using control::SettingsPathFor;
using control::StringList;
using control::tConfig;
using control_test::RecordingMessageBox;
using testutil::ReadFile;
using testutil::ScratchDir;
using testutil::WriteFile;

// The exact bytes start-up writes when there is no file: every section and key in order with its
// default, CRLF line ends, and no blank lines between sections.
const char kDefaultFile[] =
    "[Common]\r\nEdition=\r\nEditor=notepad.exe\r\nBrowser=\r\nDebug=0\r\nDebuglevel=0\r\n"
    "Language=en\r\nTomcatVisible=1\r\nMinimized=0\r\n"
    "[LogSettings]\r\nFont=Arial\r\nFontSize=10\r\n"
    "[WindowSettings]\r\nLeft=-1\r\nTop=-1\r\nWidth=-1\r\nHeight=-1\r\n"
    "[Autostart]\r\nApache=0\r\nMySQL=0\r\nFileZilla=0\r\nCorvane=0\r\nTomcat=0\r\n"
    "[Checks]\r\nCheckRuntimes=1\r\nCheckDefaultPorts=1\r\n"
    "[ModuleNames]\r\nApache=Apache\r\nMySQL=MySQL\r\nFileZilla=FileZilla\r\nCorvane=Corvane\r\nTomcat=Tomcat\r\n"
    "[EnableModules]\r\nApache=1\r\nMySQL=1\r\nFileZilla=1\r\nCorvane=1\r\nTomcat=1\r\n"
    "[EnableServices]\r\nApache=1\r\nMySQL=1\r\nFileZilla=1\r\nTomcat=1\r\n"
    "[BinaryNames]\r\nApache=httpd.exe\r\nMySQL=mysqld.exe\r\nFileZilla=filezillaserver.exe\r\n"
    "FileZillaAdmin=filezilla server interface.exe\r\nCorvane=corvane.exe\r\nTomcat=tomcat7.exe\r\n"
    "[ServiceNames]\r\nApache=Apache\r\nMySQL=Mysql\r\nFileZilla=FileZillaServer\r\nTomcat=Tomcat7\r\n"
    "[ServicePorts]\r\nApache=80\r\nApacheSSL=443\r\nMySQL=3306\r\nFileZilla=21\r\nFileZillaAdmin=14147\r\n"
    "Corvane1=25\r\nCorvane2=79\r\nCorvane3=105\r\nCorvane4=106\r\nCorvane5=110\r\nCorvane6=143\r\n"
    "Corvane7=2224\r\nTomcatHTTP=8080\r\nTomcatAJP=8009\r\nTomcat=8005\r\n"
    "[UserConfigs]\r\nApache=\r\nMySQL=\r\nFileZilla=\r\nCorvane=\r\nTomcat=\r\n"
    "[UserLogs]\r\nApache=\r\nMySQL=\r\nFileZilla=\r\nCorvane=\r\nTomcat=\r\n";

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resets the global config and empties the catalogue, so error texts begin with the
    // untranslated "Error: ".
    control::Config() = tConfig{};
    control::SetCatalogue({});
  }
  void TearDown() override { control::Config() = tConfig{}; }
  // Runs the start-up settings steps for an executable in the scratch folder.
  std::string Start(const std::string& exe_name = "ostrel-control.exe") {
    // StartSettings takes the executable path and a locale folder. The settings path it chose is
    // read back from the process values.
    control::StartSettings(dir.File(exe_name), dir.File("locale"), box);
    return control::Process().settings_path;
  }
  ScratchDir dir;
  RecordingMessageBox box;
};

TEST_F(SettingsFile, StartWithoutFileWritesEveryKeyInOrderWithDefaults) {
  std::string path = Start();
  // The .exe ending becomes .ini in the same folder.
  EXPECT_EQ(path, dir.File("ostrel-control.ini"));
  EXPECT_EQ(ReadFile(path), kDefaultFile);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(SettingsFile, StartAlwaysLeavesLanguageEn) {
  // A file asking for "de" is read, but the language ends as "en".
  WriteFile(dir.File("ostrel-control.ini"), "[Common]\r\nLanguage=de\r\n");
  std::string path = Start();
  EXPECT_EQ(control::Config().Language, "en");
  // Language=en is written in place of the old line, directly after [Common], and the keys that
  // were absent follow it.
  EXPECT_NE(ReadFile(path).find("[Common]\r\nLanguage=en\r\nEdition="), std::string::npos);
}

TEST_F(SettingsFile, BooleansAndNumbersReadAsTheirValueOrDefault) {
  // Debug is true for any nonzero integer (2, -1) and false for text. Debuglevel is 0 for text or
  // a value beyond int, and "$10" reads as hexadecimal 16. Saving writes the normalized 1/0 and
  // decimal forms.
  struct Case {
    const char* line;
    bool show_debug;
    int level;
    const char* written;
  } cases[] = {
      {"Debug=yes\r\nDebuglevel=x", false, 0, "Debug=0\r\nDebuglevel=0"},
      {"Debug=2\r\nDebuglevel=1", true, 1, "Debug=1\r\nDebuglevel=1"},
      {"Debug=-1\r\nDebuglevel=99999999999", true, 0, "Debug=1\r\nDebuglevel=0"},
      {"Debug=0\r\nDebuglevel=$10", false, 16, "Debug=0\r\nDebuglevel=16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Resets the config per case so one case's values cannot carry into the next.
    control::Config() = tConfig{};
    std::string path = dir.File("p.ini");
    WriteFile(path, std::string("[Common]\r\n") + c.line + "\r\n");
    LoadSettings(control::Config(), path, box);
    EXPECT_EQ(control::Config().ShowDebug, c.show_debug);
    EXPECT_EQ(control::Config().DebugLevel, c.level);
    SaveSettings(control::Config(), path, box);
    // rfind at position 0 returning 0 means the file starts with this text.
    EXPECT_EQ(ReadFile(path).rfind(std::string("[Common]\r\n") + c.written + "\r\n", 0), 0u);
  }
}

TEST_F(SettingsFile, PathReplacesTheLastThreeCharacters) {
  // The last three characters are replaced whatever they are, so "panel.bin" also gives
  // "panel.ini".
  EXPECT_EQ(SettingsPathFor("C:\\x\\panel.exe"), "C:\\x\\panel.ini");
  EXPECT_EQ(SettingsPathFor("C:\\x\\panel.bin"), "C:\\x\\panel.ini");
  EXPECT_EQ(Start("panel.bin"), dir.File("panel.ini"));
}

TEST_F(SettingsFile, ForeignSectionsKeysAndLinesSurviveASave) {
  // A comment line, an unknown key, a blank line and a foreign section, all of which must survive.
  const std::string before =
      "; kept comment\r\n[Common]\r\nEditor=vi.exe\r\nMyKey=keep me\r\n\r\n[Foreign]\r\na=b\r\n";
  std::string path = dir.File("ostrel-control.ini");
  WriteFile(path, before);
  Start();
  std::string after = ReadFile(path);
  EXPECT_EQ(control::Config().EditorApp, "vi.exe");
  // Existing lines stay where they are. Keys of [Common] that were absent are added after its last
  // existing line (MyKey), starting with Edition.
  EXPECT_EQ(after.rfind(
                "; kept comment\r\n[Common]\r\nEditor=vi.exe\r\nMyKey=keep me\r\nEdition=\r\n", 0),
            0u)
      << after;
  // The blank line and [Foreign] follow [Common]'s added keys, and known sections that were absent
  // are appended after the foreign one.
  EXPECT_NE(after.find("Minimized=0\r\n\r\n[Foreign]\r\na=b\r\n[LogSettings]\r\n"),
            std::string::npos)
      << after;
}

TEST_F(SettingsFile, SecondSaveOfUnchangedSettingsChangesNoByte) {
  std::string path = dir.File("ostrel-control.ini");
  // LF-only line ends and blanks around the "=" and the value.
  WriteFile(path, "[Common]\nEditor = my editor.exe \n[X]\ny=1\n");
  Start();
  std::string once = ReadFile(path);
  SaveSettings(control::Config(), path, box);
  // Saving unchanged settings again writes the same bytes. The Editor line keeps its original
  // spacing and LF ending.
  EXPECT_EQ(ReadFile(path), once);
  EXPECT_NE(once.find("Editor = my editor.exe \n"), std::string::npos);
}

TEST_F(SettingsFile, UserListsRoundTripWithQuotedItems) {
  // One item holds a blank; another holds quotes and a bar.
  control::Config().UserConfig.Apache = {"conf\\a.conf", "conf\\my file.conf"};
  control::Config().UserLogs.Tomcat = {"say \"hi\"|x"};
  std::string path = dir.File("s.ini");
  SaveSettings(control::Config(), path, box);
  std::string text = ReadFile(path);
  // An item without blanks is written bare, and the item with a blank is quoted.
  EXPECT_NE(text.find("[UserConfigs]\r\nApache=conf\\a.conf|\"conf\\my file.conf\"\r\n"),
            std::string::npos);
  // An item with a quote is quoted and its quotes are doubled. The bar inside the quotes stays
  // part of the item.
  EXPECT_NE(text.find("Tomcat=\"say \"\"hi\"\"|x\"\r\n"), std::string::npos);
  tConfig loaded;
  LoadSettings(loaded, path, box);
  EXPECT_EQ(loaded.UserConfig.Apache, control::Config().UserConfig.Apache);
  EXPECT_EQ(loaded.UserLogs.Tomcat, control::Config().UserLogs.Tomcat);
}

TEST(StringListValue, SplitsAtBarsAndAtBlanksOutsideQuotes) {
  // A blank outside quotes splits items, so an unquoted path with a blank becomes two items. Outer
  // blanks are trimmed, a trailing bar adds an empty item, an empty value is an empty list, an
  // unterminated quote takes the rest of the value, and "" is one empty item.
  struct Case {
    const char* value;
    StringList items;
  } cases[] = {
      {"", {}},
      {"a|b", {"a", "b"}},
      {"a|conf\\my file.conf", {"a", "conf\\my", "file.conf"}},
      {"a|\"conf\\my file.conf\"", {"a", "conf\\my file.conf"}},
      {"  a  |  b  ", {"a", "b"}},
      {"a|", {"a", ""}},
      {"\"unterminated", {"unterminated"}},
      {"\"\"", {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeList(c.value), c.items) << c.value;
  }
}

TEST(StringListValue, EncodedListsDecodeToTheSameItems) {
  // {} and {""} must encode differently, because an empty value decodes to {}.
  const StringList lists[] = {{}, {"a"}, {"a b", "c"}, {"\"", "|", "x\ty"}, {""}};
  for (const auto& l : lists) EXPECT_EQ(DecodeList(EncodeList(l)), l) << EncodeList(l);
}

TEST_F(SettingsFile, UnreadableFileIsReportedAndTheProgramGoesOn) {
  std::string path = dir.File("adir.ini");
  // A folder at the file's path makes both the read and the write fail.
  std::filesystem::create_directory(path);
  control::Config().EditorApp = "kept";
  LoadSettings(control::Config(), path, box);
  SaveSettings(control::Config(), path, box);
  // One message from the load and one from the save. The config keeps its value because the load
  // failed.
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0].rfind("Error: ", 0), 0u);
  EXPECT_EQ(control::Config().EditorApp, "kept");
}

// The settings file in the ANSI code page (here Windows-1252, as a German or
// French Windows has it): a root and an editor path with "ü" and "é" read as
// those characters and are written back byte for byte, a foreign key too.
// A file with the UTF-8 signature stays UTF-8; a character the code page
// lacks makes the file UTF-8 with the signature instead of a "?".
class SettingsCodePage : public SettingsFile {
 protected:
  void SetUp() override {
    SettingsFile::SetUp();
    // The pair converts settings text to UTF-8 and back. An empty pair turns the code page off
    // again.
    control::SetSettingsCodePage({Latin1ToUtf8, Utf8ToLatin1});
  }
  void TearDown() override {
    control::SetSettingsCodePage({});
    SettingsFile::TearDown();
  }
  // The code points below 256 of Windows-1252 (enough for these texts).
  static std::string Latin1ToUtf8(std::string_view ansi) {
    std::string out;
    for (unsigned char c : ansi) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  // Accepts only the lead bytes C2 and C3, which cover code points 0x80 to 0xFF. For example, C3
  // BC gives (3<<6)|0x3C = 0xFC. Any other non-ASCII byte returns false, which signals a character
  // the code page lacks.
  static bool Utf8ToLatin1(std::string_view utf8, std::string* ansi) {
    ansi->clear();
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        *ansi += static_cast<char>(c);
      } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
        *ansi +=
            static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
      } else {
        return false;
      }
    }
    return true;
  }
};

TEST_F(SettingsCodePage, AnsiTextRoundTripsByteForByte) {
  const std::string path = dir.File("ostrel-control.ini");
  // "C:\Büro\édit.exe" and "Grüße" in Windows-1252.
  const std::string editor_ansi =
      "C:\\B\xFCro\\\xE9"
      "dit.exe";
  const std::string file = "[Common]\r\nEditor=" + editor_ansi + "\r\nLanguage=en\r\n" +
                           "[UserConfigs]\r\nApache=d\xE9j\xE0\\vu.conf|\"Gr\xFC\xDF"
                           "e \xE9t\xE9.conf\"\r\n" +
                           "[Mine]\r\nNotiz=K\xE4se\r\n";
  WriteFile(path, file);
  Start();
  // Text read from the ANSI file reaches the config as UTF-8.
  EXPECT_EQ(control::Config().EditorApp, "C:\\B\u00fcro\\\u00e9dit.exe");
  EXPECT_EQ(control::Config().UserConfig.Apache,
            (StringList{"d\u00e9j\u00e0\\vu.conf", "Gr\u00fc\u00dfe \u00e9t\u00e9.conf"}));
  const std::string saved = ReadFile(path);
  // Saving turns it back into the original ANSI bytes.
  EXPECT_EQ(saved.rfind("[Common]\r\nEditor=" + editor_ansi + "\r\nLanguage=en\r\n", 0), 0u)
      << saved;
  EXPECT_NE(saved.find("Apache=d\xE9j\xE0\\vu.conf|\"Gr\xFC\xDF"
                       "e \xE9t\xE9.conf\"\r\n"),
            std::string::npos);
  EXPECT_NE(saved.find("[Mine]\r\nNotiz=K\xE4se\r\n"), std::string::npos);
  // And once more: nothing changes.
  SaveSettings(control::Config(), path, box);
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(SettingsCodePage, Utf8WithSignatureStaysUtf8) {
  const std::string path = dir.File("ostrel-control.ini");
  // EF BB BF is the UTF-8 signature.
  const std::string file =
      "\xEF\xBB\xBF[Common]\r\nEditor=C:\\B\u00fcro\\\u00e9dit.exe\r\nLanguage=en\r\n[Mine]\r\nNotiz=K\u00e4se\r\n";
  WriteFile(path, file);
  Start();
  EXPECT_EQ(control::Config().EditorApp, "C:\\B\u00fcro\\\u00e9dit.exe");
  const std::string saved = ReadFile(path);
  // The signature is kept, and the text stays UTF-8 rather than being converted to ANSI.
  EXPECT_EQ(
      saved.rfind("\xEF\xBB\xBF[Common]\r\nEditor=C:\\B\u00fcro\\\u00e9dit.exe\r\nLanguage=en\r\n",
                  0),
      0u)
      << saved;
  EXPECT_NE(saved.find("[Mine]\r\nNotiz=K\u00e4se\r\n"), std::string::npos);
}

// A UTF-8 file with one stray byte that is not UTF-8 (a hand edit in another
// code page) is still read as UTF-8: its [Common] section is found, the stray
// byte is written back as it was, and a second save changes nothing.
TEST_F(SettingsCodePage, Utf8WithSignatureAndAStrayByteKeepsItsSections) {
  const std::string path = dir.File("ostrel-control.ini");
  // \xE4 stands alone here, so it is not valid UTF-8.
  const std::string file =
      "\xEF\xBB\xBF[Common]\r\nEditor=C:\\B\u00fcro\\edit.exe\r\nLanguage=en\r\n"
      "[Mine]\r\nNotiz=K\xE4se\r\n";
  WriteFile(path, file);
  Start();
  EXPECT_EQ(control::Config().EditorApp, "C:\\B\u00fcro\\edit.exe");
  const std::string saved = ReadFile(path);
  EXPECT_EQ(
      saved.rfind("\xEF\xBB\xBF[Common]\r\nEditor=C:\\B\u00fcro\\edit.exe\r\nLanguage=en\r\n", 0),
      0u)
      << saved;
  // The stray byte is written back unchanged.
  EXPECT_NE(saved.find("[Mine]\r\nNotiz=K\xE4se\r\n"), std::string::npos) << saved;
  tConfig again;
  LoadSettings(again, path, box);
  SaveSettings(again, path, box);
  EXPECT_EQ(ReadFile(path), saved);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(SettingsCodePage, ACharacterTheCodePageLacksMakesTheFileUtf8) {
  const std::string path = dir.File("ostrel-control.ini");
  WriteFile(path, "[Common]\r\nLanguage=en\r\n[Mine]\r\nNotiz=K\xE4se\r\n");
  Start();
  // These Chinese letters are beyond Latin-1, so the converter back to ANSI fails.
  control::Config().EditorApp = "C:\\\u7f16\u8f91\\\u00e9dit.exe";  // Chinese letters and "é"
  SaveSettings(control::Config(), path, box);
  const std::string saved = ReadFile(path);
  // The whole file switches to UTF-8 with the signature. The foreign line's ANSI byte becomes its
  // two-byte UTF-8 form.
  EXPECT_EQ(saved.rfind("\xEF\xBB\xBF[Common]\r\n", 0), 0u) << saved;
  EXPECT_NE(saved.find("Editor=C:\\\u7f16\u8f91\\\u00e9dit.exe\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[Mine]\r\nNotiz=K\u00e4se\r\n"), std::string::npos);  // the same letters
  tConfig loaded;
  LoadSettings(loaded, path, box);
  EXPECT_EQ(loaded.EditorApp, control::Config().EditorApp);
  EXPECT_TRUE(box.shown.empty());
}

// A save that fails on its way (a short write on a full disk, a file that
// cannot take the old one's place) keeps the old
// file byte for byte, foreign keys included, reports the failure and leaves
// no other file beside it.
TEST_F(SettingsFile, FailedSaveKeepsTheOldFileAndSaysSo) {
  const std::string path = dir.File("ostrel-control.ini");
  const std::string old = std::string(kDefaultFile) + "[Mine]\r\nKey=value\r\n";
  std::size_t calls_of_a_save = 0;
  // Round n makes the n-th file call fail. The loop ends with the first round whose save makes
  // fewer than n calls, because then nothing failed.
  for (int fail_call = 1;; ++fail_call) {
    SCOPED_TRACE(fail_call);
    // A fresh folder each round, so a file left by an earlier round cannot affect the count.
    std::filesystem::remove_all(dir.Path());
    std::filesystem::create_directories(dir.Path());
    WriteFile(path, old);
    control_test::FailingFiles files;
    files.fail_call = fail_call;
    box.shown.clear();
    control::Config().EditorApp = "changed.exe";
    SaveSettings(control::Config(), path, box, files);
    // Fewer calls than fail_call means the failing call was never reached.
    if (files.calls.size() < static_cast<std::size_t>(fail_call)) {  // nothing failed: saved
      calls_of_a_save = files.calls.size();
      EXPECT_NE(ReadFile(path).find("Editor=changed.exe\r\n"), std::string::npos);
      EXPECT_NE(ReadFile(path).find("[Mine]\r\nKey=value\r\n"), std::string::npos);
      EXPECT_TRUE(box.shown.empty());
      break;
    }
    // The streamed text names the call that failed in this round.
    EXPECT_EQ(ReadFile(path), old) << files.calls[static_cast<std::size_t>(fail_call) - 1];
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].rfind("Error: ", 0), 0u) << box.shown[0];
    std::size_t files_left = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
      ++files_left;
    // Only the settings file may remain, with no temporary file beside it.
    EXPECT_EQ(files_left, 1u);
  }
  // A full save takes at least two file calls.
  EXPECT_GE(calls_of_a_save, 2u);  // a new file, then the replacement
}

}  // namespace
