// Drives foldmend.exe's windows under Wine: the main window and its five
// task pages (ids, texts, places, tab titles), the usage dialog, the folder
// picker and the directory pickers, the tasks run from their pages (the log
// pane against the lines the same operations emit here), Enter in a task
// field, a mailbox move of more than 50 MB with its progress dialog, and the
// error dialog of a mailbox that is not there.
// Prints one line per check and exits with the number of failed checks.
//
// Usage: foldmend_gui_driver FOLDMEND.EXE WORK_FOLDER SCREENSHOT_FOLDER
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ops/check.h"
#include "ops/compact.h"
#include "ops/fixids.h"
#include "fixture.h"
#include "folder/format.h"
#include "gui_check.h"
#include "gui_controls.h"
#include "gui_dialog_layout.h"
#include "gui_remote.h"
#include "gui_screenshot.h"
#include "gui_window.h"
#include "command/tasks.h"

namespace {

using namespace guitest;
using namespace foldmend_test;
namespace fs = std::filesystem;

constexpr DWORD kWaitMs = 20000;
const std::string kCaption = "Vantric Mail Mailbox Maintenance";
constexpr int kMainCx = 335, kMainCy = 308, kPageCx = 315, kPageCy = 114;

std::string g_shots;
DWORD g_pid = 0;

void Shot(HWND w, const std::string& name) {
  Check(SaveWindowImage(w, g_shots + "\\foldmend-" + name + ".bmp"), "screenshot " + name);
}

// Sends a button click and returns at once (the click may open a modal dialog).
void PostClick(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Lets the program handle what was posted to it.
void Settle(HWND w) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &result);
}

std::vector<HWND> Pages(HWND container) {
  std::vector<HWND> pages;
  for (HWND c = GetWindow(container, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[64] = {};
    GetClassNameA(c, cls, sizeof cls);
    if (std::string(cls) == "#32770") pages.push_back(c);
  }
  return pages;
}

HWND TabsOf(HWND container) { return FindWindowExA(container, nullptr, WC_TABCONTROLA, nullptr); }

// The title of tab `index`, read through a TCITEMA and a text buffer placed
// in the program's own memory (a pointer into this process means nothing
// there); "<unreadable>" when the tab control does not answer.
std::string TabTitle(HWND tabs, int index) {
  constexpr int kChars = 64;
  RemoteBlock block(tabs, sizeof(TCITEMA) + kChars);
  if (!block.Ok()) return "<unreadable>";
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = reinterpret_cast<LPSTR>(block.At(sizeof(TCITEMA)));
  item.cchTextMax = kChars;
  char title[kChars] = {};
  if (!block.Write(&item, sizeof item) || !block.Write(title, kChars, sizeof(TCITEMA)) ||
      !SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(index), block.At()) ||
      !block.Read(title, kChars, sizeof(TCITEMA)))
    return "<unreadable>";
  title[kChars - 1] = '\0';
  return title;
}

struct DialogSearch {
  HWND except, found;
};

// EnumWindows callback (CALLBACK: 32-bit Windows calls it as stdcall, which a
// lambda cannot be): takes the first visible dialog of the program other
// than the search's `except`.
BOOL CALLBACK TakeOtherDialog(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<DialogSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[64] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (pid != g_pid || w == s->except || !IsWindowVisible(w) || std::string(cls) != "#32770")
    return TRUE;
  s->found = w;
  return FALSE;
}

// A visible dialog of the program other than `except`, whatever its title
// (the system's folder browser names itself), or nullptr after `ms`.
HWND AnyOtherDialog(HWND except, DWORD ms) {
  DialogSearch s{except, nullptr};
  return WaitUntil(
             [&] {
               EnumWindows(TakeOtherDialog, reinterpret_cast<LPARAM>(&s));
               return s.found != nullptr;
             },
             ms)
             ? s.found
             : nullptr;
}

// Selects a page the way the keyboard does: arrow keys on the tab strip.
void SelectPage(HWND container, int index) {
  HWND tabs = TabsOf(container);
  for (int guard = 0; guard < 10; ++guard) {
    int cur = static_cast<int>(SendMessageA(tabs, TCM_GETCURSEL, 0, 0));
    if (cur == index) break;
    WPARAM key = cur < index ? VK_RIGHT : VK_LEFT;
    SendMessageA(tabs, WM_KEYDOWN, key, 0);
    SendMessageA(tabs, WM_KEYUP, key, 0);
  }
  Settle(container);
}

std::string LogText(HWND main) {
  HWND log = GetDlgItem(main, 102);
  std::string text(static_cast<std::size_t>(SendMessageA(log, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
  LRESULT n = SendMessageA(log, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(n < 0 ? 0 : n));
  return text;
}

void ClearLog(HWND main) { SetText(GetDlgItem(main, 102), ""); }

struct PageSpec {
  const char* title;
  std::vector<std::pair<int, std::string>> texts;  // id, text
  std::vector<std::pair<int, Units>> places;
  std::vector<std::string> statics;
};

void CheckMain(HWND main) {
  CheckText(TextOf(main), kCaption, "main window caption");
  CheckControl(main, 7002, " Maintenance Tasks ", {7, 7, 320, 152}, kMainCx, kMainCy);
  CheckPlaced(main, 102, {8, 165, 319, 115}, kMainCx, kMainCy, "log pane");
  CheckPlaced(main, 100, {9, 26, 315, 126}, kMainCx, kMainCy, "page container over placeholder 88");
  CheckControl(main, 101, "Frame2", {-140, 285, 635, 1}, kMainCx, kMainCy);
  CheckControl(main, 304, "Commandline usage...", {8, 290, 85, 14}, kMainCx, kMainCy);
  CheckControl(main, 2, "Exit", {286, 290, 41, 14}, kMainCx, kMainCy);
  Check(!IsWindowVisible(GetDlgItem(main, 88)), "placeholder 88 hidden");
  // WM_GETFONT answers 0 to another process under Wine: the bold group
  // boxes are seen on the screenshots.
  RECT r{};
  GetWindowRect(main, &r);
  Check(r.left >= 5 && r.top >= 5, "main window at least 5 pixels from the top and left edges");
}

void CheckPages(HWND main, HWND container) {
  const std::vector<PageSpec> specs = {
      {"Move",
       {{205, "..."}, {204, "..."}, {150, "Move now..."}},
       {{101, {97, 10, 185, 12}},
        {205, {286, 9, 12, 14}},
        {102, {97, 25, 185, 12}},
        {204, {286, 25, 12, 14}},
        {150, {238, 97, 61, 14}}},
       {"Directory with VMAIL.INI:", "Move mailbox &to:",
        "Moves the contents of a user's mailbox to a new location. Everything is moved except new mail and the "
        "user's VMAIL.INI settings file, which must stay in the default location.",
        "You must specify the directory where the user's VMAIL.INI file is stored in the field above - the program "
        "will work out the current mailbox location from the user's VMAIL.INI file and will patch it on "
        "completion."}},
      {"Check",
       {{201, "..."}, {152, "Check now..."}},
       {{101, {83, 10, 199, 12}}, {201, {286, 9, 12, 14}}, {152, {238, 95, 62, 14}}},
       {"Folder to check:",
        "This task checks a folder for structural damage. If this task finds an error in the folder, you can usually "
        "repair it using the 'Repair' task. Note that only folders in the Vantric Mail v2 format (.VTM/.VTI file "
        "pairs) can be checked using this task.",
        "Select the folder you wish to check, then click 'Check now' to perform the test."}},
      {"Repair",
       {{201, "..."}, {151, "Repair now..."}},
       {{101, {83, 10, 199, 12}}, {201, {286, 9, 12, 14}}, {151, {238, 95, 61, 14}}},
       {"Folder to repair:",
        "This task rebuilds the index for a damaged folder. After repair, messages that have been previously deleted "
        "may reappear and some status information may be lost. You should only use this option when Vantric Mail or "
        "Corvane report that they cannot open a  folder because it is damaged.",
        "Select the folder you wish to repair, then click 'Repair now' to repair it."}},
      {"Compact",
       {{201, "..."}, {153, "Compact now..."}},
       {{101, {83, 10, 199, 12}}, {201, {286, 9, 12, 14}}, {153, {238, 95, 61, 14}}},
       {"Folder to compact:",
        "This task recovers space occupied by deleted messages in the folder you specify. It automatically checks "
        "the folder for errors before attempting compaction. At present, only folders in the Vantric Mail v2 format "
        "(.VTM/.VTI file pairs) can be compacted.",
        "Select the folder you wish to repair, then click 'Compact now' to compact it."}},
      {"Fix IDs",
       {{201, "..."}, {154, "Correct IDs..."}},
       {{101, {83, 10, 199, 12}}, {201, {286, 9, 12, 14}}, {154, {238, 95, 61, 14}}},
       {"Folder to correct:",
        "This task corrects folders that contain messages with non-unique IDs. This condition is only a problem if "
        "you are using the folder with the Corvane IMAP server - for local Vantric Mail use, the condition is "
        "benign. You should use this option only when instructed to do so by the 'Check' option. This option is "
        "non-destructive and does not rebuild the folder.",
        "Select the folder you wish to correct, then click 'Correct IDs' to fix the non-unique IDs."}},
  };
  std::vector<HWND> pages = Pages(container);
  CheckEq(pages.size(), specs.size(), "five task pages created at once");
  Check(pages.size() == 5 && IsWindowVisible(pages[0]) && !IsWindowVisible(pages[1]),
        "the Move page shown first");
  HWND tabs = TabsOf(container);
  for (std::size_t i = 0; i < pages.size() && i < specs.size(); ++i) {
    const PageSpec& s = specs[i];
    CheckText(TabTitle(tabs, static_cast<int>(i)), s.title,
              "tab " + std::to_string(i + 1) + " title");
    SelectPage(container, static_cast<int>(i));
    Check(IsWindowVisible(pages[i]),
          std::string("page ") + s.title + " shown when its tab is selected");
    for (const auto& [id, text] : s.texts)
      CheckText(TextOf(GetDlgItem(pages[i], id)), text,
                std::string(s.title) + " control " + std::to_string(id));
    for (const auto& [id, u] : s.places) CheckPlaced(pages[i], id, u, kPageCx, kPageCy, s.title);
    CheckEq(StaticTexts(pages[i]), s.statics, std::string(s.title) + " labels and texts");
    HWND edit = GetDlgItem(pages[i], 101);
    Check((GetWindowLongA(edit, GWL_STYLE) & ES_AUTOHSCROLL) &&
              ((GetWindowLongA(edit, GWL_STYLE) & WS_BORDER) ||
               (GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)),
          std::string(s.title) + " edit scrolls horizontally and has a border");
    Shot(main, std::string("main-") + std::to_string(i + 1) + "-" + s.title);
  }
  CheckEq(static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)), 5, "five tabs");
}

// Clicks a page's task button and returns what it appended to the log.
std::string RunTask(HWND main, HWND page, int button, const std::string& field) {
  std::string before = LogText(main);
  SetText(GetDlgItem(page, 101), field);
  Click(GetDlgItem(page, button));
  std::string after = LogText(main);
  return after.substr(before.size() <= after.size() ? before.size() : 0);
}

std::string Recorded(const std::function<void(foldmend::Context&)>& run) {
  foldmend::Context ctx;
  std::string text;
  ctx.out.SetSink([&](int, const std::string& t) { text += t; });
  run(ctx);
  return text;
}

void CheckTasks(HWND main, HWND container, const std::string& work) {
  std::vector<HWND> pages = Pages(container);
  if (pages.size() != 5) return;
  ClearLog(main);
  SelectPage(container, 1);
  CheckText(RunTask(main, pages[1], 152, ""), "#041 No matching folder files found.\r\n",
            "Check now with an empty field, first task: no separator");
  Check(FocusOf(main) == GetDlgItem(pages[1], 101),
        "focus back on the Check page's field after the task");
  const std::string sep = foldmend::kSeparator;

  std::string dir = work + "\\tasks";
  fs::create_directories(dir);
  foldmend_test::Folder good = WriteFolder(
      dir, "GOOD", {{SimpleMessage("a")}, {SimpleMessage("b"), foldmend::kFlagDeleted}});
  foldmend_test::Folder dups =
      WriteFolder(dir, "DUPS", {{SimpleMessage("a")}, {SimpleMessage("b")}}, Damage::kDuplicateIds);
  foldmend_test::Folder nul =
      WriteFolder(dir, "ZEROS", {{SimpleMessage("a")}, {SimpleMessage("b")}}, Damage::kNulBytes);
  std::string pattern = dir + "\\*.VTM";
  std::string want = Recorded([&](foldmend::Context& c) { foldmend::CheckMatching(c, pattern); });
  CheckText(RunTask(main, pages[1], 152, pattern), sep + want,
            "Check page: the check's lines after a separator");

  // The changing tasks run on a copy; the same operation then runs here on
  // the original and both must have emitted the same lines.
  auto same_as_here = [&](int page, int button, const foldmend_test::Folder& f, const char* what,
                          const std::function<void(foldmend::Context&, const std::string&)>& here) {
    std::string saved_m = ReadAll(f.master), saved_i = ReadAll(f.index);
    SelectPage(container, page);
    std::string got = RunTask(main, pages[page], button, f.master);
    std::string window_m = ReadAll(f.master);
    WriteAll(f.master, saved_m);
    WriteAll(f.index, saved_i);
    std::error_code ec;
    fs::remove(f.master + ".old", ec);
    std::string expected = Recorded([&](foldmend::Context& c) { here(c, f.master); });
    CheckText(got, sep + expected,
              std::string(what) + " page: the operation's lines after a separator");
    CheckEq(window_m, ReadAll(f.master),
            std::string(what) + " page: the same master file as the operation here");
  };
  same_as_here(3, 153, good, "Compact",
               [](foldmend::Context& c, const std::string& p) { foldmend::CompactTask(c, p, 0); });
  same_as_here(4, 154, dups, "Fix IDs",
               [](foldmend::Context& c, const std::string& p) { foldmend::FixIdsTask(c, p, 0); });
  std::string tmp = work;
  same_as_here(2, 151, nul, "Repair", [&](foldmend::Context& c, const std::string& p) {
    foldmend::RepairTask(c, p, 0, [&](const char* n) -> const char* {
      return std::string(n) == "TEMP" ? tmp.c_str() : std::getenv(n);
    });
  });

  // Focus per page: the Check page's field, then the Move page, then back.
  SelectPage(container, 1);
  HWND check_edit = GetDlgItem(pages[1], 101);
  PostMessageA(check_edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(check_edit, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Settle(main);
  Check(FocusOf(main) == check_edit, "clicked Check page field has the focus");
  SelectPage(container, 0);
  Check(FocusOf(main) != check_edit, "focus left the Check page");
  SelectPage(container, 1);
  Check(FocusOf(main) == check_edit, "back on the Check page, the focus returns to its field");
}

void CheckUsage(HWND main) {
  PostClick(main, 304);
  HWND usage = FindOtherDialog(g_pid, kCaption, main, kWaitMs);
  Check(usage != nullptr, "Commandline usage... opens USAGE");
  if (!usage) return;
  CheckControl(usage, 7001, " Using FOLDMEND from the commandline ", {6, 9, 280, 176}, 292, 210);
  CheckControl(usage, 1, "Done", {248, 192, 36, 14}, 292, 210);
  CheckText(TextOf(GetDlgItem(usage, 101)),
            "-WA[it] <directory> (Wait until no lock file is present before proceeding)",
            "usage line 101");
  std::vector<std::string> texts = StaticTexts(usage);
  Check(texts.size() == 10 && texts[0] == "FOLDMEND option [option...]" &&
            texts[8] ==
                "For the \"-MOVE\" command, the destination directory need not already exist.",
        "usage texts top to bottom");
  Shot(usage, "usage");
  Click(GetDlgItem(usage, 1));
  // The dialog is destroyed when its modal loop ends, a moment after the click.
  Check(WaitUntil([&] { return !IsWindow(usage); }, kWaitMs), "Done closes USAGE");
  Settle(main);
}

void CheckPicker(HWND main, HWND container) {
  std::vector<HWND> pages = Pages(container);
  SelectPage(container, 1);
  SetText(GetDlgItem(pages[1], 101), "C:\\KEEP.VTM");
  PostClick(pages[1], 201);
  HWND picker = FindOtherDialog(g_pid, kCaption, main, kWaitMs);
  Check(picker != nullptr, "the folder-file picker opens with the program's caption");
  if (picker) {
    Settle(picker);
    Sleep(700);  // the file list is filled after the dialog shows
    Shot(picker, "picker");
    PostMessageA(picker, WM_COMMAND, IDCANCEL, 0);
    for (int i = 0; i < 100 && IsWindow(picker); ++i) Sleep(50);
    Check(!IsWindow(picker), "the picker closes on Cancel");
  }
  Settle(main);
  CheckText(TextOf(GetDlgItem(pages[1], 101)), "C:\\KEEP.VTM",
            "a cancelled picker leaves the field");
}

// The text of the selected item of a tree view of the program, read
// through a TVITEMA and a buffer in the program's memory ("" when none).
std::string TreeSelection(HWND tree) {
  constexpr int kChars = MAX_PATH;
  auto selected = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  RemoteBlock block(tree, sizeof(TVITEMA) + kChars);
  if (!selected || !block.Ok()) return "";
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = selected;
  item.pszText = reinterpret_cast<LPSTR>(block.At(sizeof(TVITEMA)));
  item.cchTextMax = kChars;
  char text[kChars] = {};
  if (!block.Write(&item, sizeof item) || !block.Write(text, kChars, sizeof(TVITEMA)) ||
      !SendMessageA(tree, TVM_GETITEMA, 0, block.At()) ||
      !block.Read(text, kChars, sizeof(TVITEMA)))
    return "";
  text[kChars - 1] = '\0';
  return text;
}

// The directory pickers: button 204 of the Move page for field 102, and 203
// (on no page; the page procedure answers it) for field 101. A folder is
// chosen in the system's browser, which then closes with OK. The folders lie
// in the Windows temporary folder: the browser finds a path only while the
// folders along it keep the times it saw (the build tree changes all along).
void CheckDirectoryPickers(HWND main, HWND container) {
  std::vector<HWND> pages = Pages(container);
  SelectPage(container, 0);
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  const std::string base =
      std::string(temp) + "foldmend-browse-" + std::to_string(GetCurrentProcessId());
  struct Case {
    int button, field;
    std::string leaf;
  } cases[] = {{204, 102, "picked 204"}, {203, 101, "picked-203"}};
  for (const Case& k : cases) fs::create_directories(base + "\\" + k.leaf);
  for (const Case& k : cases) {
    const std::string what = "directory picker " + std::to_string(k.button);
    const std::string folder = base + "\\" + k.leaf;
    SetText(GetDlgItem(pages[0], k.field), "before");
    PostMessageA(pages[0], WM_COMMAND, MAKEWPARAM(k.button, BN_CLICKED), 0);
    HWND browser = AnyOtherDialog(main, kWaitMs);
    Check(browser != nullptr, what + " opens the folder browser");
    if (!browser) continue;
    Settle(browser);
    // The browser's answer does not come back through its dialog procedure,
    // and it may still be filling its tree: asked again until its tree
    // shows the folder selected.
    HWND tree = FindWindowExA(browser, nullptr, WC_TREEVIEWA, nullptr);
    RemoteBlock path(browser, MAX_PATH);
    bool selected = tree && path.Ok() && path.Write(folder.c_str(), folder.size() + 1) &&
                    WaitUntil(
                        [&] {
                          SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, path.At());
                          return TreeSelection(tree) == k.leaf;
                        },
                        kWaitMs / 4);
    Check(selected, what + ": the folder selected in the browser (" + TreeSelection(tree) + ")");
    Settle(browser);
    Sleep(300);  // painted before the picture is taken
    if (k.button == 204) Shot(browser, "browse");
    PostMessageA(browser, WM_COMMAND, IDOK, 0);
    Check(WaitUntil([&] { return !IsWindow(browser); }, kWaitMs), what + ": OK closes the browser");
    Settle(main);
    CheckText(TextOf(GetDlgItem(pages[0], k.field)), folder,
              what + ": the chosen folder in field " + std::to_string(k.field));
  }
  // Cancelled: the field keeps its text.
  SetText(GetDlgItem(pages[0], 102), "kept");
  PostClick(pages[0], 204);
  if (HWND browser = AnyOtherDialog(main, kWaitMs)) {
    Settle(browser);
    PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
    WaitUntil([&] { return !IsWindow(browser); }, kWaitMs);
  }
  Settle(main);
  CheckText(TextOf(GetDlgItem(pages[0], 102)), "kept",
            "a cancelled folder browser leaves field 102");
  SetText(GetDlgItem(pages[0], 101), "");
  SetText(GetDlgItem(pages[0], 102), "");
  std::error_code ec;
  fs::remove_all(base, ec);
}

// Presses Enter in `w` as the keyboard does (the program's dialog manager
// sees the key in its message loop).
void PressEnter(HWND w) {
  PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageA(w, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
}

void FocusByClick(HWND main, HWND w) {
  PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Settle(main);
}

// Enter in a task page's field runs the page's task, as its button would,
// and never closes the program; Enter in the log pane does nothing.
void CheckEnter(HWND main, HWND container) {
  std::vector<HWND> pages = Pages(container);
  SelectPage(container, 1);
  HWND field = GetDlgItem(pages[1], 101);
  SetText(field, "");
  FocusByClick(main, field);
  std::string before = LogText(main);
  PressEnter(field);
  // The key is posted: wait for the check's line (or the window's end).
  WaitUntil([&] { return !IsWindow(main) || LogText(main).size() > before.size(); }, kWaitMs);
  Settle(main);
  Sleep(300);
  Check(IsWindow(main) && IsWindowVisible(main),
        "Enter in the Check page's field leaves the window open");
  if (!IsWindow(main)) return;
  std::string after = LogText(main);
  Check(after.size() > before.size() &&
            after.substr(before.size()) ==
                foldmend::kSeparator + std::string("#041 No matching folder files found.\r\n"),
        "Enter in the Check page's field runs the check");
  Check(WaitUntil([&] { return FocusOf(main) == field; }, kWaitMs / 4),
        "after Enter the focus is on the Check page's field");

  // The Move page: Enter runs Move now..., which asks for both fields.
  SelectPage(container, 0);
  SetText(GetDlgItem(pages[0], 101), "");
  HWND move_field = GetDlgItem(pages[0], 102);
  SetText(move_field, "");
  FocusByClick(main, move_field);
  PressEnter(move_field);
  HWND box = FindOtherDialog(g_pid, kCaption, main, kWaitMs);
  Check(box != nullptr, "Enter in a Move page field runs Move now... (its box for empty fields)");
  if (box) {
    std::vector<std::string> texts = StaticTexts(box);
    Check(std::find(texts.begin(), texts.end(), "Must enter values in both fields.") != texts.end(),
          "the Move page's box asks for both fields");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitUntil([&] { return !IsWindow(box); }, kWaitMs);
  }
  Settle(main);

  HWND log = GetDlgItem(main, 102);
  FocusByClick(main, log);
  before = LogText(main);
  PressEnter(log);
  Settle(main);
  Sleep(300);
  Check(IsWindow(main) && IsWindowVisible(main) && LogText(main) == before,
        "Enter in the log pane neither closes the window nor runs a task");
}

void CheckMove(HWND main, HWND container, const std::string& work) {
  std::vector<HWND> pages = Pages(container);
  std::string box = work + "\\box", settings = work + "\\user", dst = work + "\\moved\\deep";
  fs::create_directories(box + "\\sub");
  fs::create_directories(settings);
  const int files = 60;
  const std::string block(1 << 20, 'm');
  for (int i = 0; i < files; ++i) WriteAll(box + "\\F" + std::to_string(i) + ".VTM", block);
  WriteAll(box + "\\HOMEBOX.VT", "h");
  WriteAll(box + "\\NEW.CNM", "n");
  WriteAll(settings + "\\VMAIL.INI", "[GENERAL]\r\nHome mailbox location = " + box + "\r\n");
  SelectPage(container, 0);
  SetText(GetDlgItem(pages[0], 101), settings);
  SetText(GetDlgItem(pages[0], 102), dst);
  PostClick(pages[0], 150);
  HWND move = FindOtherDialog(g_pid, kCaption, main, kWaitMs);
  Check(move != nullptr, "Move now... opens the progress dialog MOVE");
  if (!move) std::printf("log:\n%s\n", LogText(main).c_str());
  if (move) {
    // The program is busy copying: texts are read without messages.
    auto caption = [&](int id) {
      char text[600] = {};
      GetWindowTextA(GetDlgItem(move, id), text, sizeof text);
      return std::string(text);
    };
    CheckText(caption(7003), " Moving mailbox - please wait... ", "MOVE group box");
    CheckText(caption(101), box, "MOVE from");
    CheckText(caption(102), dst, "MOVE to");
    CheckText(caption(104), "Overall Progress", "MOVE label 104");
    HWND gauge = nullptr;
    for (int i = 0; i < 400 && IsWindow(move) && !gauge; ++i, Sleep(10))
      gauge = GetDlgItem(move, 201);
    Check(gauge != nullptr, "the gauge 201 replaces placeholder 87");
    bool shot = false;
    LONG_PTR pos = 0, max = 0;
    for (int i = 0; i < 3000 && IsWindow(move); ++i) {
      if (gauge && IsWindow(gauge)) {
        const LONG_PTR p = GetWindowLongPtrA(gauge, 0);
        const LONG_PTR m = GetWindowLongPtrA(gauge, sizeof(LONG_PTR));
        // A pair read while the dialog was being destroyed is not a reading.
        if (!IsWindow(gauge)) continue;
        pos = p;
        max = m;
        if (!shot && pos > 0 && pos < max) {
          Shot(move, "move");
          shot = true;
        }
      }
      Sleep(5);
    }
    Check(shot, "MOVE seen mid-copy");
    Check(max > 0 && pos == max, "the gauge reached its maximum (" + std::to_string(pos) + " of " +
                                     std::to_string(max) + ")");
  }
  Settle(main);
  Check(ReadAll(settings + "\\VMAIL.INI") == "[GENERAL]\r\nHome mailbox location = " + dst + "\r\n",
        "VMAIL.INI names the new location");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(box)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  CheckEq(left, (std::vector<std::string>{"HOMEBOX.VT", "NEW.CNM", "sub"}),
          "the old directory keeps what stays");
  int moved = 0;
  for (int i = 0; i < files; ++i)
    moved += ReadAll(dst + "\\F" + std::to_string(i) + ".VTM") == block;
  CheckEq(moved, files, "every folder file is in the new directory");
  Check(LogText(main).find("Mailbox successfully moved.\r\n") != std::string::npos,
        "the log says the move succeeded");

  // A mailbox location that does not exist shows E_MOVE.
  WriteAll(settings + "\\VMAIL.INI",
           "[GENERAL]\r\nHome mailbox location = " + work + "\\nowhere\r\n");
  PostClick(pages[0], 150);
  HWND error = FindOtherDialog(g_pid, kCaption + " - Error", main, kWaitMs);
  Check(error != nullptr, "an inaccessible mailbox shows E_MOVE");
  if (error) {
    CheckText(TextOf(GetDlgItem(error, 7004)), " Mailbox location is not accessible ",
              "E_MOVE group box");
    CheckEq(StaticTexts(error).size(), std::size_t{4}, "E_MOVE's four texts");
    CheckText(TextOf(GetDlgItem(error, 1)), "OK", "E_MOVE button");
    Settle(error);
    Sleep(300);  // painted before the picture is taken
    Shot(error, "e-move");
    Click(GetDlgItem(error, 1));
  }
  Settle(main);
}

// "-MOVE" without "-QU" shows the progress dialog MOVE too.
void CheckCommandMove(const std::string& program_path, const std::string& work) {
  std::string src = work + "\\cmdbox", dst = work + "\\cmdmoved";
  fs::create_directories(src);
  for (int i = 0; i < 20; ++i)
    WriteAll(src + "\\C" + std::to_string(i) + ".VTM", std::string(1 << 20, 'c'));
  Program p;
  // Unquoted: inside quotes the command line takes a backslash as an escape.
  Check(p.Start(program_path, "-MO " + src + " " + dst), "foldmend.exe -MO starts");
  HWND move = FindOtherDialog(p.Id(), kCaption, nullptr, kWaitMs);
  Check(move != nullptr, "-MOVE shows the progress dialog MOVE");
  CheckEq(p.WaitForExit(kWaitMs), 0L, "-MOVE ends with status 0");
  Check(ReadAll(dst + "\\C19.VTM").size() == (1u << 20) && !fs::exists(src + "\\C19.VTM"),
        "-MOVE moved the files");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::printf("usage: foldmend_gui_driver FOLDMEND.EXE WORK_FOLDER SCREENSHOT_FOLDER\n");
    return 2;
  }
  std::string work = argv[2];
  if (!work.empty() && work[0] == '/') {  // a path of the Linux side, as Wine sees it
    work = "Z:" + work;
    for (char& c : work)
      if (c == '/') c = '\\';
  }
  g_shots = argv[3];
  if (!g_shots.empty() && g_shots[0] == '/') g_shots = "Z:" + g_shots;
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work);
  Program program;
  if (!program.Start(argv[1], "")) {
    Check(false, "foldmend.exe starts");
    return FailedChecks();
  }
  g_pid = program.Id();
  HWND main = WaitForDialog(g_pid, kCaption, kWaitMs);
  Check(main != nullptr, "without arguments foldmend.exe opens MAIN");
  if (main) {
    HWND container = GetDlgItem(main, 100);
    Check(container != nullptr, "page container 100");
    CheckMain(main);
    CheckPages(main, container);
    CheckTasks(main, container, work);
    CheckUsage(main);
    CheckPicker(main, container);
    CheckDirectoryPickers(main, container);
    CheckMove(main, container, work);
    CheckEnter(main, container);
    Shot(main, "main-after");
    PostClick(main, 2);
    CheckEq(program.WaitForExit(kWaitMs), 0L, "Exit ends the program with 0");
  }
  CheckCommandMove(argv[1], work);
  fs::remove_all(work, ec);
  return FailedChecks();
}
