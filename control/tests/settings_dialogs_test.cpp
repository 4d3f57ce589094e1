/*
 * Tests the settings dialogs' logic against a settings file a user has edited. The fixture writes
 * kUserFile to a scratch folder and loads it into cfg. Each test fills dialog fields from cfg,
 * edits them and saves. RecordingStore keeps every config it is handed and answers ok, while
 * SettingsFileStore writes path back so the file text can be compared, with Replaced building the
 * expected text one swapped line at a time.
 */
#include <gtest/gtest.h>

#include "core/config.h"
#include "core/translate.h"
#include "recording_message_box.h"
#include "testutil.h"
#include "window_logic/settings_dialogs.h"

namespace {

using control::ConfigDialogFields;
using control::ServiceCheck;
using control::tConfig;
using control_test::RecordingMessageBox;
using testutil::ReadFile;
using testutil::ScratchDir;
using testutil::WriteFile;

// A store that records what it was asked to save and can refuse.
class RecordingStore : public control::ISettingsStore {
 public:
  // Records cfg before answering, so a refused save still shows what was attempted.
  bool Save(const tConfig& cfg) override {
    saved.push_back(cfg);
    return ok;
  }
  bool ok = true;
  std::vector<tConfig> saved;
};

// A settings file as a user may have left it: every key present, some with
// blanks around "=", lower-case names, comments and foreign entries.
const char kUserFile[] =
    "; panel settings\r\n"
    "[Common]\r\nEdition=\r\nEditor = notepad.exe\r\nBrowser=\r\ndebug=0\r\nDebuglevel=1\r\n"
    "Language=en\r\nTomcatVisible=1\r\nMinimized=0\r\nMyOwnKey=keep me\r\n"
    "[LogSettings]\r\nFont=Arial\r\nFontSize=10\r\n"
    "[WindowSettings]\r\nLeft=-1\r\nTop=-1\r\nWidth=-1\r\nHeight=-1\r\n"
    "[Autostart]\r\nApache=0\r\nMySQL=1\r\nFileZilla=0\r\nCorvane=0\r\nTomcat=0\r\n"
    "[Checks]\r\nCheckRuntimes=1\r\nCheckDefaultPorts=1\r\n"
    "[ModuleNames]\r\nApache=Apache\r\nMySQL=MySQL\r\nFileZilla=FileZilla\r\nCorvane=Corvane\r\nTomcat=Tomcat\r\n"
    "[EnableModules]\r\nApache=1\r\nMySQL=1\r\nFileZilla=1\r\nCorvane=1\r\nTomcat=1\r\n"
    "[EnableServices]\r\nApache=1\r\nMySQL=1\r\nFileZilla=1\r\nTomcat=1\r\n"
    "[BinaryNames]\r\nApache=httpd.exe\r\nMySQL=mysqld.exe\r\nFileZilla=filezillaserver.exe\r\n"
    "FileZillaAdmin=filezilla server interface.exe\r\nCorvane=corvane.exe\r\nTomcat=tomcat7.exe\r\n"
    "[ServiceNames]\r\nApache=Apache2.4\r\nMySQL=Mysql\r\nFileZilla=FileZillaServer\r\nTomcat=Tomcat7\r\n"
    "[ServicePorts]\r\nApache=80\r\nApacheSSL=443\r\nMySQL=3306\r\nFileZilla=21\r\nFileZillaAdmin=14147\r\n"
    "Corvane1=25\r\nCorvane2=79\r\nCorvane3=105\r\nCorvane4=106\r\nCorvane5=110\r\nCorvane6=143\r\n"
    "Corvane7=2224\r\nTomcatHTTP=8080\r\nTomcatAJP=8009\r\nTomcat=8005\r\n"
    "[UserConfigs]\r\nApache=conf/extra/a.conf|\"conf/my b.conf\"\r\nMySQL=\r\nFileZilla=\r\nCorvane=\r\nTomcat=\r\n"
    "[UserLogs]\r\nApache=\r\nMySQL=\r\nFileZilla=\r\nCorvane=\r\nTomcat=\r\n"
    "[Foreign]\r\nx=1\r\n";

// Replaces the one occurrence of from in text. A non-fatal failure marks the test when from is
// missing or found twice, so an expected file text cannot change a line other than the one meant.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from << " is not unique";
  return text.replace(at, from.size(), to);
}

class SettingsDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    control::SetCatalogue({});
    path = dir.File("ostrel-control.ini");
    WriteFile(path, kUserFile);
    control::LoadSettings(cfg, path, box);
    // Loading must not complain about blanks around "=", lower-case keys, comments or the unknown
    // key and section; the ASSERT ends the test otherwise.
    ASSERT_TRUE(box.shown.empty());
  }
  ScratchDir dir;
  std::string path;
  RecordingMessageBox box;
  tConfig cfg;
  RecordingStore store;
};

// Expected values follow kUserFile: "Editor = notepad.exe" gives notepad.exe without the blanks,
// Autostart MySQL=1 sets ASMySQL, and Debuglevel=1 selects list item 1. Whole-struct equality
// means every other field must stay at its default.
TEST_F(SettingsDialogs, ConfigDialogFillsFromTheSettings) {
  ConfigDialogFields f = control::FillConfigDialog(cfg);
  ConfigDialogFields want;
  want.Editor = "notepad.exe";
  want.ASMySQL = true;
  want.TomcatVisible = true;
  want.CheckDefaultPorts = true;
  want.debug_details = 1;
  EXPECT_EQ(f, want);
  // The debug level list is shown only while Debug is set.
  EXPECT_FALSE(control::DebugDetailsVisible(f));
  f.Debug = true;
  EXPECT_TRUE(control::DebugDetailsVisible(f));

  for (int level : {2, -1, 99}) {  // no item of the list: none chosen
    cfg.DebugLevel = level;
    EXPECT_EQ(control::FillConfigDialog(cfg).debug_details, -1) << level;
  }
}

// Save trims leading and trailing blanks and tabs from both texts, so " notepad.exe " is stored as
// notepad.exe. ASFileZilla was never set, so it must come out false.
TEST_F(SettingsDialogs, ConfigDialogSaveTrimsTextsAndStoresEveryControl) {
  ConfigDialogFields f = control::FillConfigDialog(cfg);
  f.Editor = " notepad.exe ";
  f.Browser = "\tc:\\fox\\fox.exe  ";
  f.ASApache = f.ASCorvane = f.ASTomcat = true;
  f.ASMySQL = false;
  f.Minimized = true;
  f.TomcatVisible = false;
  f.CheckDefaultPorts = false;
  f.Debug = false;  // hidden list: the level it shows is kept
  f.debug_details = 1;
  ASSERT_TRUE(control::SaveConfigDialog(f, cfg, store));
  ASSERT_EQ(store.saved.size(), 1u);
  const tConfig& s = store.saved[0];
  EXPECT_EQ(s.EditorApp, "notepad.exe");
  EXPECT_EQ(s.BrowserApp, "c:\\fox\\fox.exe");
  EXPECT_TRUE(s.ASApache && s.ASCorvane && s.ASTomcat && !s.ASMySQL && !s.ASFileZilla);
  EXPECT_TRUE(s.Minimized);
  EXPECT_FALSE(s.TomcatVisible);
  EXPECT_FALSE(s.EnableChecks.CheckDefaultPorts);
  EXPECT_FALSE(s.ShowDebug);
  EXPECT_EQ(s.DebugLevel, 1);

  cfg.DebugLevel = 7;  // shown with no item chosen, saved as -1
  f = control::FillConfigDialog(cfg);
  store.ok = false;  // the store failed (and said so): no success box
  EXPECT_FALSE(control::SaveConfigDialog(f, cfg, store));
  // The store still received the config, so back() holds the refused attempt with DebugLevel -1.
  EXPECT_EQ(store.saved.back().DebugLevel, -1);
}

// PickerStartFor splits at the last backslash into folder and file. A drive root keeps its
// backslash ("c:\\") and any other folder loses it. A text without a backslash is a bare file
// name, and a trailing backslash leaves the file empty.
TEST_F(SettingsDialogs, PickerStartsInTheEditsFolder) {
  struct Case {
    const char* text;
    control::PickerStart start;
  } cases[] = {
      {"c:\\tools\\npp\\npp.exe", {"c:\\tools\\npp", "npp.exe"}},
      {"c:\\npp.exe", {"c:\\", "npp.exe"}},
      {"notepad.exe", {"", "notepad.exe"}},
      {"", {"", ""}},
      {"c:\\tools\\", {"c:\\tools", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(control::PickerStartFor(c.text), c.start) << c.text;
}

// A quote gives kNameQuote. Empty or all-blank text gives kNameBlanksOnly rather than kNameBlank.
// Any blank or tab elsewhere, trailing ones too, gives kNameBlank.
TEST_F(SettingsDialogs, ServiceNameAndPortChecks) {
  struct NameCase {
    const char* text;
    ServiceCheck check;
  } names[] = {
      {"Apache2.4", ServiceCheck::kValid},    {"Apache 2", ServiceCheck::kNameBlank},
      {"Apa\"che", ServiceCheck::kNameQuote}, {"   ", ServiceCheck::kNameBlanksOnly},
      {"", ServiceCheck::kNameBlanksOnly},    {"Apache ", ServiceCheck::kNameBlank},
      {"Apa\tche", ServiceCheck::kNameBlank},
  };
  for (const NameCase& c : names) EXPECT_EQ(control::CheckServiceName(c.text), c.check) << c.text;

  struct PortCase {
    const char* text;
    ServiceCheck check;
    int value;
  } ports[] = {
      {"80", ServiceCheck::kValid, 80},         {"0", ServiceCheck::kValid, 0},
      {"-5", ServiceCheck::kValid, -5},         {"70000", ServiceCheck::kValid, 70000},
      {"+8080", ServiceCheck::kValid, 8080},    {"80a", ServiceCheck::kPortNotNumber, 0},
      {"", ServiceCheck::kPortEmpty, 0},        {"  ", ServiceCheck::kPortEmpty, 0},
      {"8 0", ServiceCheck::kPortNotNumber, 0}, {"4294967296", ServiceCheck::kPortNotNumber, 0},
      {"++1", ServiceCheck::kPortNotNumber, 0}, {"0x50", ServiceCheck::kPortNotNumber, 0},
  };
  // Only the form is checked. 0, -5 and 70000 pass, and one leading plus is allowed. A value
  // beyond 32 bits or a hex prefix is not a number, empty or blank text is kPortEmpty, and value
  // reads 0 after every failure.
  for (const PortCase& c : ports) {
    int value = 0;
    EXPECT_EQ(control::CheckServicePort(c.text, &value), c.check) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

// Texts follow ServiceFields(): Apache name, main and SSL ports; MySQL name and port; FileZilla
// name, main and admin ports; the seven Corvane ports; then Tomcat name, main (8005), HTTP and
// AJP. Tomcat's main port comes before HTTP here although the file lists it last.
TEST_F(SettingsDialogs, ServiceSettingsFillInCheckOrder) {
  const std::vector<std::string> texts = control::FillServiceSettings(cfg);
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Apache2.4", "80", "443", "Mysql", "3306", "FileZillaServer",
                                      "21", "14147", "25", "79", "105", "106", "110", "143", "2224",
                                      "Tomcat7", "8005", "8080", "8009"}));
  ASSERT_EQ(control::ServiceFields().size(), texts.size());
  EXPECT_STREQ(control::ServiceFields()[16].edit, "tTomcatMain");
}

// Each invalid field adds one message, in field order, made of its label and its text in quotes.
// The MySQL port is labelled "MySQL" and the AJP port "Tomcat". Valid fields are written to cfg in
// the same pass, but the store is not called while any message remains.
TEST_F(SettingsDialogs, InvalidFieldsGiveTheirMessagesInTableOrderAndNothingIsSaved) {
  std::vector<std::string> texts = control::FillServiceSettings(cfg);
  texts[0] = "Apache 2";  // tApacheName
  texts[1] = "8081";      // tApacheMain, valid: stored but not saved
  texts[4] = "80a";       // tMySQLMain
  texts[15] = "   ";      // tTomcatName
  texts[18] = "";         // tTomcatAJP
  control::ServiceSaveResult r = control::SaveServiceSettings(texts, cfg, store);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Apache Name: \"Apache 2\" is not a valid name.",
                                                  "MySQL: \"80a\" is not a valid number.",
                                                  "Tomcat Name: \"   \" is not a valid name.",
                                                  "Tomcat: \"\" is not a valid number."}));
  EXPECT_FALSE(r.saved);
  EXPECT_TRUE(store.saved.empty());
  EXPECT_EQ(cfg.ServiceNames.Apache, "Apache2.4") << "an invalid field keeps its old value";
  EXPECT_EQ(cfg.ServicePorts.Apache, 8081) << "a valid field is stored at once";
  EXPECT_EQ(cfg.ServicePorts.TomcatAJP, 8009);

  // With the four fields corrected, the next call saves once, and the 8081 from the first call is
  // still in cfg.
  texts[0] = "Apache2";
  texts[4] = "3307";
  texts[15] = "Tomcat8";
  texts[18] = "0";
  r = control::SaveServiceSettings(texts, cfg, store);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_TRUE(r.saved);
  ASSERT_EQ(store.saved.size(), 1u);
  EXPECT_EQ(store.saved[0].ServiceNames.Apache, "Apache2");
  EXPECT_EQ(store.saved[0].ServicePorts.TomcatAJP, 0);
}

// SettingsFileStore rewrites only the values that changed: comments, lower-case keys, MyOwnKey,
// [Foreign] and every CRLF stay as they were. Saves add up, so each expected text builds on the
// one before.
TEST_F(SettingsDialogs, SavingOneValueLeavesTheRestOfTheFileByteForByte) {
  control::SettingsFileStore file_store(path, box);
  std::vector<std::string> texts = control::FillServiceSettings(cfg);
  texts[1] = "8081";
  ASSERT_TRUE(control::SaveServiceSettings(texts, cfg, file_store).saved);
  EXPECT_EQ(ReadFile(path), Replaced(kUserFile, "Apache=80\r\n", "Apache=8081\r\n"));

  control::ConfigDialogFields f = control::FillConfigDialog(cfg);
  f.Editor = "  c:\\npp\\npp.exe ";
  ASSERT_TRUE(control::SaveConfigDialog(f, cfg, file_store));
  // The key keeps its text up to "=", including the blank before it, and the trimmed new value
  // follows "=" directly, so "Editor = notepad.exe" becomes "Editor =c:\\npp\\npp.exe".
  EXPECT_EQ(ReadFile(path), Replaced(Replaced(kUserFile, "Apache=80\r\n", "Apache=8081\r\n"),
                                     "Editor = notepad.exe\r\n", "Editor =c:\\npp\\npp.exe\r\n"));

  ASSERT_TRUE(control::SaveLogFont({"Courier New", 12}, cfg, file_store));
  const std::string font_saved =
      Replaced(Replaced(Replaced(kUserFile, "Apache=80\r\n", "Apache=8081\r\n"),
                        "Editor = notepad.exe\r\n", "Editor =c:\\npp\\npp.exe\r\n"),
               "Font=Arial\r\nFontSize=10\r\n", "Font=Courier New\r\nFontSize=12\r\n");
  EXPECT_EQ(ReadFile(path), font_saved);
  EXPECT_TRUE(box.shown.empty());
}

// The folder in the path does not exist, so writing fails. One box starting with "Error: " reports
// it, and the save answers false.
TEST_F(SettingsDialogs, AFailedFileSaveIsReportedAndAnswersFalse) {
  control::SettingsFileStore file_store(dir.File("no-such-folder/panel.ini"), box);
  EXPECT_FALSE(control::SaveLogFont({"Courier New", 12}, cfg, file_store));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].rfind("Error: ", 0), 0u) << box.shown[0];
}

// LogFontTexts gives the size as decimal text; SaveLogFont writes both values into cfg and calls
// the store once.
TEST_F(SettingsDialogs, LogFontTextsAndSave) {
  EXPECT_EQ(control::LogFontOf(cfg), (control::LogFont{"Arial", 10}));
  EXPECT_EQ(control::LogFontTexts({"Courier New", 12}),
            (control::LogFontTextPair{"Courier New", "12"}));
  ASSERT_TRUE(control::SaveLogFont({"Courier New", 12}, cfg, store));
  EXPECT_EQ(cfg.LogSettings.Font, "Courier New");
  EXPECT_EQ(cfg.LogSettings.FontSize, 12);
  EXPECT_EQ(store.saved.size(), 1u);
}

// LogFontDialog keeps its own font. Show loads it from cfg, a chooser closed with nullptr keeps
// the current font, and ChooserApplied or a chooser closed with a font replaces it. cfg and the
// store change only in Save, and a later Show starts again from cfg.
TEST_F(SettingsDialogs, LogFontDialogFollowsTheChooserAndSavesOnlyOnSave) {
  using control::LogFont;
  using control::LogFontTextPair;
  control::LogFontDialog dialog;
  dialog.Show(cfg);
  EXPECT_EQ(dialog.Texts(), (LogFontTextPair{"Arial", "10"}));

  dialog.ChooserClosed(nullptr);  // cancelled without applying
  EXPECT_EQ(dialog.Texts(), (LogFontTextPair{"Arial", "10"}));

  dialog.ChooserApplied({"Tahoma", 9});  // Apply, then Cancel: the applied font stays
  EXPECT_EQ(dialog.Texts(), (LogFontTextPair{"Tahoma", "9"}));
  dialog.ChooserClosed(nullptr);
  EXPECT_EQ(dialog.Texts(), (LogFontTextPair{"Tahoma", "9"}));

  const LogFont courier{"Courier New", 12};
  dialog.ChooserClosed(&courier);
  EXPECT_EQ(dialog.Texts(), (LogFontTextPair{"Courier New", "12"}));
  EXPECT_EQ(cfg.LogSettings.Font, "Arial") << "nothing is stored before Save";
  EXPECT_TRUE(store.saved.empty());

  ASSERT_TRUE(dialog.Save(cfg, store));
  EXPECT_EQ(control::LogFontOf(cfg), courier);
  ASSERT_EQ(store.saved.size(), 1u);
  EXPECT_EQ(control::LogFontOf(store.saved[0]), courier);

  dialog.Show(cfg);  // shown again: starts from the settings
  // ChooserFont is the font the chooser opens with, here the one just saved.
  EXPECT_EQ(dialog.ChooserFont(), courier);
}

}  // namespace
