// The window logic that needs no window: the distribution version, the
// special-character check, names derived from the program's path, and the
// Config and Logs menus of every row.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/config.h"
#include "core/translate.h"
#include "panel/distribution.h"
#include "panel/module_menu.h"
#include "testutil.h"

namespace {

using namespace control;
using testutil::ScratchDir;

TEST(DistributionVersion, FirstLineGivesTheVersion) {
  const struct {
    const char* line;
    const char* version;
  } cases[] = {
      {"Ostrel for Windows Version 1.8.2 (built 2013)", "1.8.2"},
      {"ostrel portable 1.8.2-VC9 build", "1.8.2-vc9 Portable"},
      {"OSTREL VERSION 2.0.0 ", "2.0.0"},
      {"Ostrel for Windows Version 1.8.2", "???"},  // no blank after the number
      {"Ostrel for Windows", "???"},
      {"", "???"},
      {"version", "???"},
      {"version:\x01\x02 junk", "???"},       // control bytes are no version
      {"Portable and version 3.1 x", "3.1"},  // "version" is looked for first
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDistributionVersion(c.line), c.version) << c.line;
}

TEST(DistributionVersion, FileFallsBackForMissingEmptyAndBinaryFiles) {
  ScratchDir dir;
  const std::string path = dir.File("readme_en.txt");
  // The file does not exist yet at this call; each fallback case gives the same "1.8.3".
  EXPECT_EQ(ReadDistributionVersion(path), "1.8.3");
  testutil::WriteFile(path, "");
  EXPECT_EQ(ReadDistributionVersion(path), "1.8.3");
  // The literal is split after "\x7f" because E is a hex digit and would join the escape; the
  // explicit length keeps the embedded NUL bytes.
  testutil::WriteFile(path, std::string("\x7f"
                                        "ELF\0\0version\x01\x02\x03 \xff\xfe",
                                        20));
  EXPECT_EQ(ReadDistributionVersion(path), "1.8.3");
  testutil::WriteFile(path, "Ostrel for Windows Version 1.8.2 (built 2013)\r\nversion 9.9 x\r\n");
  // Only the first line counts; the "version 9.9 x" on the second line is ignored.
  EXPECT_EQ(ReadDistributionVersion(path), "1.8.2");
  EXPECT_EQ(ReadDistributionVersion(dir.Path().string()), "1.8.3");  // a folder
}

TEST(SpecialCharacters, BlankAndSpecialCharactersCountOnceEach) {
  const struct {
    const char* root;
    int hits;
  } cases[] = {
      {"c:\\ostrel\\", 0},
      {"c:\\my tools(x86)\\ostrel\\", 2},
      {"c:\\my tools\\ostrel\\", 1},
      {"c:\\ostrel(1)\\", 1},
      {"  c:\\ostrel\\  ", 0},
      {"c:\\a`b\\", 1},
      {"c:\\a~b|c\\", 1},
      {"c:\\a_b-c.d\\", 0},
  };
  // A blank inside the trimmed path counts 1, and any number of special characters counts 1 more.
  // "(x86)" and "a~b|c" each add only one, and _ - . are not special.
  for (const auto& c : cases) EXPECT_EQ(SpecialCharacterHits(c.root), c.hits) << c.root;
  // Each of the 23 characters on its own gives exactly one hit.
  for (char ch : kSpecialCharacters)
    EXPECT_EQ(SpecialCharacterHits(std::string("c:\\x") + ch), 1) << ch;
  EXPECT_EQ(kSpecialCharacters.size(), 23u);
}

TEST(ProgramPaths, RootAndLogFileName) {
  // The root is the lowercased path up to and including its last separator; backslashes and
  // forward slashes both work.
  EXPECT_EQ(RootFromExePath("C:\\Ostrel Dist\\Ostrel-Control.EXE"), "c:\\ostrel dist\\");
  EXPECT_EQ(RootFromExePath("/tmp/X/panel"), "/tmp/x/");
  // The text after the last dot becomes "log"; a name without a dot is replaced by "log" entirely.
  EXPECT_EQ(LogFileNameFor("ostrel-control.exe"), "ostrel-control.log");
  EXPECT_EQ(LogFileNameFor("a.b.exe"), "a.b.log");
  EXPECT_EQ(LogFileNameFor("panel"), "log");
}

// F builds an expected entry that opens in the editor, B one that opens a folder, Sep a "-"
// separator, and User a "User defined" submenu with each file path as both caption and hint.
MenuEntry F(std::string caption, std::string hint) {
  return {std::move(caption), std::move(hint), kOpenInEditor, {}};
}
MenuEntry B(std::string caption, std::string hint) {
  return {std::move(caption), std::move(hint), kOpenFolder, {}};
}
MenuEntry Sep() { return {"-", "", kOpenInEditor, {}}; }
MenuEntry User(std::vector<std::string> files) {
  MenuEntry sub{"User defined", "", kOpenInEditor, {}};
  for (auto& f : files) sub.children.push_back(F(f, f));
  return sub;
}

class Menus : public ::testing::Test {
 protected:
  // Clears the global catalogue so captions such as "<浏览>" come out as written.
  void SetUp() override { SetCatalogue({}); }
  tConfig cfg;
};

TEST_F(Menus, ApacheConfigWithTwoUserFiles) {
  // The user files appear in a submenu between two separators, in the given order. The fixed
  // entries' hints use forward slashes, while the user paths keep their backslashes.
  cfg.UserConfig.Apache = {"apache\\conf\\extra\\mine.conf", "php\\more.ini"};
  const std::vector<MenuEntry> expected = {
      F("Apache (httpd.conf)", "apache/conf/httpd.conf"),
      F("Apache (httpd-ssl.conf)", "apache/conf/extra/httpd-ssl.conf"),
      F("Apache (httpd-ostrel.conf)", "apache/conf/extra/httpd-ostrel.conf"),
      F("PHP (php.ini)", "php/php.ini"),
      F("phpMyAdmin (config.inc.php)", "phpMyAdmin/config.inc.php"),
      Sep(),
      User({"apache\\conf\\extra\\mine.conf", "php\\more.ini"}),
      Sep(),
      B("<浏览> [Apache]", "apache"),
      B("<浏览> [PHP]", "php"),
      B("<浏览> [phpMyAdmin]", "phpMyAdmin"),
  };
  EXPECT_EQ(ConfigMenu(ModuleId::kApache, cfg), expected);
}

TEST_F(Menus, EveryRowsMenusWithEmptyUserLists) {
  using M = std::vector<MenuEntry>;
  const struct {
    ModuleId id;
    bool logs;
    bool filezilla_folder;
    M expected;
  } cases[] = {
      {ModuleId::kMySQL,
       false,
       true,
       {F("my.ini", "mysql\\bin\\my.ini"), Sep(), B("<Browse>", "mysql")}},
      {ModuleId::kFileZilla,
       false,
       true,
       {F("FileZilla Server.xml", "FileZillaFTP\\FileZilla Server.xml"), Sep(),
        B("<Browse>", "FileZillaFTP")}},
      {ModuleId::kCorvane,
       false,
       true,
       {F("corvane.ini", "CorvaneMail\\corvane.ini"), Sep(), B("<浏览>", "CorvaneMail")}},
      {ModuleId::kTomcat,
       false,
       true,
       {F("server.xml", "Tomcat\\conf\\server.xml"),
        F("tomcat-users.xml", "Tomcat\\conf\\tomcat-users.xml"),
        F("web.xml", "Tomcat\\conf\\web.xml"), F("context.xml", "Tomcat\\conf\\context.xml"), Sep(),
        B("<浏览>", "Tomcat\\conf")}},
      {ModuleId::kApache,
       true,
       true,
       {F("Apache (access.log)", "apache\\logs\\access.log"),
        F("Apache (error.log)", "apache\\logs\\error.log"),
        F("PHP (php_error_log)", "php\\logs\\php_error_log"), Sep(),
        B("<浏览> [Apache]", "apache\\logs"), B("<浏览> [PHP]", "php\\logs")}},
      {ModuleId::kMySQL,
       true,
       true,
       {F("mysql_error.log", "mysql\\data\\mysql_error.log"), Sep(), B("<Browse>", "mysql\\data")}},
      {ModuleId::kFileZilla, true, true, {B("<Browse>", "FileZillaFTP\\Logs")}},
      {ModuleId::kFileZilla, true, false, {}},
      {ModuleId::kCorvane, true, true, {B("<浏览>", "CorvaneMail\\LOGS")}},
      {ModuleId::kTomcat, true, true, {Sep(), B("<浏览>", "tomcat\\logs")}},
  };
  for (const auto& c : cases) {
    // filezilla_folder is passed only to LogsMenu; with it false, the FileZilla logs menu is
    // empty.
    const M got = c.logs ? LogsMenu(c.id, cfg, c.filezilla_folder) : ConfigMenu(c.id, cfg);
    EXPECT_EQ(got, c.expected) << ModuleKey(c.id) << (c.logs ? " logs" : " config");
  }
}

TEST_F(Menus, UserLogsWithoutSeparatorBeforeBrowseAndTranslatedCaptions) {
  // With these translations the submenu and browse captions change. With a user log present, the
  // browse entry follows the submenu with no separator, but the menu still opens with one.
  SetCatalogue({{"User defined", "Eigene"}, {"<浏览>", "<Browse>"}});
  cfg.UserLogs.Corvane = {"CorvaneMail\\LOGS\\smtp.log"};
  const std::vector<MenuEntry> expected = {
      Sep(),
      {"Eigene",
       "",
       kOpenInEditor,
       {F("CorvaneMail\\LOGS\\smtp.log", "CorvaneMail\\LOGS\\smtp.log")}},
      B("<Browse>", "CorvaneMail\\LOGS"),
  };
  EXPECT_EQ(LogsMenu(ModuleId::kCorvane, cfg, true), expected);
  // The catalogue is global, so the empty one is put back for whatever runs next.
  SetCatalogue({});
}

}  // namespace
