// The configuration dialog's window: a frame with a tab control, one child
// dialog per page laid over the tab's display area, and OK/Cancel. Every
// value goes into and comes back out of a swconfig::ConfigForm.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <cstdlib>
#include <string>

#include "dialog/configure.h"
#include "dialog/swconfig_ids.h"
#include "platform/SelectFolder.h"

namespace chaffguard {
namespace {

using swconfig::ConfigForm;
using swconfig::SpinRange;

// Tab i shows this caption and is loaded from template kFirstPage + i, so the order must match
// IDD_PAGE_GENERAL through IDD_PAGE_PLUGINS; the array's size also sizes DialogState::pages.
constexpr std::array<const char*, 12> kPageNames = {
    "General settings",      "Basic settings",  "Logs/reporting",    "Advanced settings (1)",
    "Advanced settings (2)", "Message tagging", "Database cleaning", "Bayesian settings",
    "Bayesian tokenizer",    "Exclude",         "Whitelist",         "Plugins"};
constexpr int kFirstPage = IDD_PAGE_GENERAL;

constexpr char kLocalIpHint[] = "Example: 127.0.0.1/32,192.168.1.0/24,10.0.0.0/8";
constexpr char kWebPage[] = "https://www.chaffguard.example/";
// Lines are split by "\r\n" because a multiline edit control breaks lines only there.
constexpr char kAbout[] =
    "Chaffguard sorts out unwanted mail with a Bayesian filter that learns from "
    "every message and from the corrections its users send.\r\n\r\n"
    "It is built with these libraries:\r\n"
    "- SQLite, public domain.\r\n"
    "- The C and C++ run-time libraries of the GNU compilers (GCC run-time "
    "library exception) and of mingw-w64 (zlib and public-domain terms).\r\n"
    "- GNU libiconv or the system's iconv when present (LGPL, loaded at run time).\r\n"
    "- FreeImage when present (FreeImage Public License, loaded at run time).";

// Binds a control id to a string member of Settings; Fill and TakeBack both walk the table, so one
// row covers both directions.
struct TextField {
  int id;
  std::string Settings::*field;
};
struct CheckField {
  int id;
  bool Settings::*field;
};
// n is the form's number, not a control id: the edit is IDC_SPINEDIT(n) and its up-down
// IDC_UPDOWN(n); range bounds both the arrows and the value read back.
struct SpinField {
  int n;
  int Settings::*field;
  SpinRange range;
};

// Edit6, Edit17 and Edit18 are not rows here: Fill sets them on its own and TakeBack does not read
// them.
const TextField kTextFields[] = {
    {IDC_EDIT(11), &Settings::TagName},    {IDC_EDIT(1), &Settings::SpamAddr},
    {IDC_EDIT(2), &Settings::NoSpamAddr},  {IDC_EDIT(4), &Settings::LocalIP},
    {IDC_EDIT(5), &Settings::DynamicHost}, {IDC_EDIT(3), &Settings::Password},
    {IDC_EDIT(8), &Settings::BlockTag},    {IDC_EDIT(9), &Settings::VirusTag},
    {IDC_EDIT(10), &Settings::Subject},    {IDC_EDIT(12), &Settings::WhitelistText},
    {IDC_EDIT(13), &Settings::BlockText},  {IDC_EDIT(14), &Settings::DebugText},
    {IDC_EDIT(15), &Settings::ProbText},   {IDC_EDIT(16), &Settings::SpamText},
    {IDC_EDIT(7), &Settings::HoneyPot},    {IDC_EDIT(19), &Settings::CustomHeaders}};

const CheckField kCheckFields[] = {
    {IDC_CHECKBOX(7), &Settings::Enabled},     {IDC_CHECKBOX(1), &Settings::Debug},
    {IDC_CHECKBOX(4), &Settings::BayDebug},    {IDC_CHECKBOX(3), &Settings::LogPestGate},
    {IDC_CHECKBOX(2), &Settings::SpamTrack},   {IDC_CHECKBOX(8), &Settings::IgnoreWhite},
    {IDC_CHECKBOX(6), &Settings::ImageParser}, {IDC_CHECKBOX(5), &Settings::bayForcedWrites}};

// SpinEdit4 comes before SpinEdit3, whose maximum is SpinEdit4's value.
const SpinField kSpinFields[] = {{2, &Settings::CleanTime, swconfig::kCleanTimeRange},
                                 {1, &Settings::StatRate, swconfig::kStatRateRange},
                                 {8, &Settings::bayNoSpamBoost, swconfig::kNoSpamBoostRange},
                                 {9, &Settings::bayClasifyMaxTokens, swconfig::kClasifyTokensRange},
                                 {13, &Settings::bayMaxCorrCnt, swconfig::kAnyInteger},
                                 {4, &Settings::bayExpire, swconfig::kAnyInteger},
                                 {3, &Settings::bayOldDays, swconfig::kAnyInteger},
                                 {5, &Settings::bayWhiteOldDays, swconfig::kAnyInteger},
                                 {12, &Settings::bayMaxLength, swconfig::kAnyInteger},
                                 {10, &Settings::bayMinTokenLength, swconfig::kAnyInteger},
                                 {11, &Settings::bayMaxTokenLength, swconfig::kAnyInteger}};

// One per ShowConfigDialog call, living on its stack for the whole modal loop; FrameProc stores
// its address in the frame's DWLP_USER.
struct DialogState {
  // The caller's form, filled from and written back to in place.
  ConfigForm* form = nullptr;
  SaveFn save;  // OK's writing: "" or what failed
  // One child dialog per tab, indexed like kPageNames; null until CreatePages runs.
  std::array<HWND, kPageNames.size()> pages{};
  // Set while Fill runs, so the EN_CHANGE notifications its SetText calls raise do not trigger the
  // log-name and range handlers in Command.
  bool filling = false;
};

DialogState* StateOf(HWND frame) {
  // Null until FrameProc handles WM_INITDIALOG.
  return reinterpret_cast<DialogState*>(GetWindowLongPtrA(frame, DWLP_USER));
}

// A control on any page.
HWND Item(const DialogState& st, int id) {
  // Pages are searched in tab order and the first match wins, so each id must be unique across
  // pages; null when no page has it.
  for (HWND page : st.pages)
    if (HWND h = GetDlgItem(page, id)) return h;
  return nullptr;
}

std::string TextOf(HWND h) {
  // Asks for the length first and allocates one extra char for the terminator, then trims to what
  // was copied: length 5 gives a buffer of 6 and a result of 5 chars; an empty or failing control
  // gives "".
  const int n = GetWindowTextLengthA(h);
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  const int got = GetWindowTextA(h, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}
std::string TextOf(const DialogState& st, int id) { return TextOf(Item(st, id)); }
void SetText(const DialogState& st, int id, const std::string& text) {
  SetWindowTextA(Item(st, id), text.c_str());
}

void SetSpinRange(const DialogState& st, int n, SpinRange r) {
  // UDM_SETRANGE32 takes the minimum in wParam and the maximum in lParam.
  SendMessageA(Item(st, IDC_UPDOWN(n)), UDM_SETRANGE32, static_cast<WPARAM>(r.min),
               static_cast<LPARAM>(r.max));
}
void SetSpin(const DialogState& st, int n, SpinRange r, int value) {
  // The range is set before the text.
  SetSpinRange(st, n, r);
  SetText(st, IDC_SPINEDIT(n), std::to_string(value));
}
int SpinOf(const DialogState& st, int n, SpinRange r, int fallback) {
  // The caller's fallback goes to swconfig::SpinValue together with the range.
  return swconfig::SpinValue(TextOf(st, IDC_SPINEDIT(n)), r, fallback);
}
SpinRange OldDaysRange(const DialogState& st) {
  // Built from SpinEdit4's current text, not the stored value; bayExpire is used only as SpinOf's
  // fallback for that text.
  return swconfig::OldDaysRange(SpinOf(st, 4, swconfig::kAnyInteger, st.form->settings.bayExpire));
}

// Edit4's hint, shown when the mouse rests on it.
void AddHint(HWND frame, HWND control, const char* text) {
  // The tooltip is owned by the frame; failing to create it just leaves the control without a
  // hint.
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame,
                             nullptr, nullptr, nullptr);
  if (!tip) return;
  TTTOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
  // control's mouse messages itself, so no relaying is needed.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = frame;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(text);
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// The about memo scrolls only when its text is taller than the memo.
void FitAboutScrollBar(HWND memo) {
  RECT client{};
  GetClientRect(memo, &client);
  HDC dc = GetDC(memo);
  // The memo's own font is selected so the line height matches what it draws; the old object is
  // put back before the DC is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(memo, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(memo, dc);
  const LRESULT lines = SendMessageA(memo, EM_GETLINECOUNT, 0, 0);
  // Total text height is line count times font height, compared with the client height: 12 lines
  // of 16 px is 192, so a 180 px memo shows the bar.
  ShowScrollBar(memo, SB_VERT, lines * tm.tmHeight > client.bottom - client.top);
}

void Fill(DialogState& st) {
  const ConfigForm& f = *st.form;
  const Settings& s = f.settings;
  // Stays set until the end of Fill, covering every SetText below.
  st.filling = true;
  SetText(st, IDC_LABEL(38), f.version);
  for (const auto& t : kTextFields) SetText(st, t.id, s.*t.field);
  for (const auto& c : kCheckFields)
    CheckDlgButton(GetParent(Item(st, c.id)), c.id, (s.*c.field) ? BST_CHECKED : BST_UNCHECKED);
  const int train = s.TrainAlways ? IDC_TRAIN_ALWAYS : IDC_TRAIN_ON_ERRORS;
  // Checks one button of IDC_TRAIN_ALWAYS..IDC_TRAIN_ON_ERRORS and clears the other.
  CheckRadioButton(GetParent(Item(st, train)), IDC_TRAIN_ALWAYS, IDC_TRAIN_ON_ERRORS, train);
  for (const auto& sp : kSpinFields) SetSpin(st, sp.n, sp.range, s.*sp.field);
  // These two live in ConfigForm, not Settings, so the table cannot hold them.
  SetSpin(st, 6, swconfig::kPercentRange, f.spam_prob);
  SetSpin(st, 7, swconfig::kPercentRange, f.unknown_prob);
  SetText(st, IDC_LABEL(1), f.data_dir);
  SetText(st, IDC_LABEL(7), f.log_file);
  SetText(st, IDC_LABEL(11), f.default_queue);
  SetText(st, IDC_LABEL(13), f.queue);
  SetText(st, IDC_MEMO(2), f.exclude_memo);
  SetText(st, IDC_MEMO(3), f.white_memo);
  SetText(st, IDC_MEMO(4), f.plugins_memo);
  // The group box, both queue labels and Button3 are enabled or disabled together.
  for (int id : {IDC_QUEUE_GROUP, IDC_LABEL(11), IDC_LABEL(13), IDC_BUTTON(3)})
    EnableWindow(Item(st, id), f.queue_group_enabled);
  HWND about = Item(st, IDC_ABOUT);
  SetWindowTextA(about, kAbout);
  // What the form does when it is shown.
  SetText(st, IDC_EDIT(6), f.log_name);
  // Must follow the spin loop: it replaces the kAnyInteger range the loop gave SpinEdit3 with one
  // derived from the SpinEdit4 text just set.
  SetSpinRange(st, 3, OldDaysRange(st));
  // The test inputs and their results start blank each time the dialog opens.
  SetText(st, IDC_EDIT(17), "");
  SetText(st, IDC_EDIT(18), "");
  SetText(st, IDC_LABEL(44), swconfig::kNotTested);
  SetText(st, IDC_LABEL(48), swconfig::kNotTested);
  // Runs after the about text is in the memo, since it counts the memo's lines.
  FitAboutScrollBar(about);
  st.filling = false;
}

// Reverses Fill into the caller's form; each spin falls back to the field's current value when its
// text yields none.
void TakeBack(DialogState& st) {
  ConfigForm& f = *st.form;
  Settings& s = f.settings;
  for (const auto& t : kTextFields) s.*t.field = TextOf(st, t.id);
  for (const auto& c : kCheckFields)
    s.*c.field = IsDlgButtonChecked(GetParent(Item(st, c.id)), c.id) == BST_CHECKED;
  // Only one radio is read: anything but "always" checked means training on errors.
  s.TrainAlways =
      IsDlgButtonChecked(GetParent(Item(st, IDC_TRAIN_ALWAYS)), IDC_TRAIN_ALWAYS) == BST_CHECKED;
  for (const auto& sp : kSpinFields) {
    // SpinEdit3's bound comes from SpinEdit4's edit text, not from the table.
    const SpinRange r = sp.n == 3 ? OldDaysRange(st) : sp.range;
    s.*sp.field = SpinOf(st, sp.n, r, s.*sp.field);
  }
  f.spam_prob = SpinOf(st, 6, swconfig::kPercentRange, f.spam_prob);
  f.unknown_prob = SpinOf(st, 7, swconfig::kPercentRange, f.unknown_prob);
  f.data_dir = TextOf(st, IDC_LABEL(1));
  f.log_file = TextOf(st, IDC_LABEL(7));
  f.queue = TextOf(st, IDC_LABEL(13));
  f.exclude_memo = TextOf(st, IDC_MEMO(2));
  f.white_memo = TextOf(st, IDC_MEMO(3));
}

// Cancelling the picker returns "" and leaves the label alone.
void PickFolder(HWND frame, DialogState& st, int button) {
  if (button == IDC_BUTTON(2)) {
    const std::string dir =
        SelectFolder(frame, "Bulkfence database location:", TextOf(st, IDC_LABEL(1)));
    if (!dir.empty()) SetText(st, IDC_LABEL(1), swconfig::FolderLabel(dir));
  } else if (button == IDC_BUTTON(1)) {
    const std::string dir = SelectFolder(
        frame, "Bulkfence logfile location:", swconfig::DirectoryPart(TextOf(st, IDC_LABEL(7))));
    if (!dir.empty())
      SetText(st, IDC_LABEL(7), swconfig::LogFileInFolder(dir, TextOf(st, IDC_EDIT(6))));
  } else {
    // Reached for Button3, the queue folder.
    const std::string dir = SelectFolder(
        frame, "Corvane queue location:", swconfig::DirectoryPart(TextOf(st, IDC_LABEL(13))));
    if (!dir.empty()) SetText(st, IDC_LABEL(13), swconfig::FolderLabel(dir));
  }
}

void ShowPage(DialogState& st, int index) {
  // An index outside 0..11, such as TCM_GETCURSEL's -1 when no tab is selected, hides every page.
  for (size_t i = 0; i < st.pages.size(); ++i)
    ShowWindow(st.pages[i], static_cast<int>(i) == index ? SW_SHOW : SW_HIDE);
}

// Commands of the frame and of every page (the pages pass theirs on).
bool Command(HWND frame, int id, int code) {
  DialogState& st = *StateOf(frame);
  switch (id) {
    case IDOK: {
      // TakeBack writes into the caller's form before saving, so after a failed save the form
      // already holds the edited values, even if Cancel is pressed next.
      TakeBack(st);
      // With no save function the result is "" and the dialog closes with IDOK.
      const std::string failed = st.save ? st.save(*st.form) : std::string();
      if (!failed.empty()) {  // nothing lost: the dialog stays open
        MessageBoxA(frame, failed.c_str(), kSaveFailedTitle, MB_OK | MB_ICONERROR);
        return true;
      }
      EndDialog(frame, IDOK);
      return true;
    }
    case IDCANCEL:
      EndDialog(frame, IDCANCEL);
      return true;
    case IDC_BUTTON(1):
    case IDC_BUTTON(2):
    case IDC_BUTTON(3):
      // Other notifications from these buttons are claimed but ignored.
      if (code == BN_CLICKED) PickFolder(frame, st, id);
      return true;
    case IDC_BUTTON(4):
      // Button4 tests Edit17 against the exclude memo; Button5 below tests Edit18 against the
      // whitelist memo.
      SetText(st, IDC_LABEL(44),
              swconfig::PatternTest(TextOf(st, IDC_EDIT(17)), TextOf(st, IDC_MEMO(2))));
      return true;
    case IDC_BUTTON(5):
      SetText(st, IDC_LABEL(48),
              swconfig::PatternTest(TextOf(st, IDC_EDIT(18)), TextOf(st, IDC_MEMO(3))));
      return true;
    case IDC_EDIT(6):
      // Renaming the log rewrites only the file name in the log path label.
      if (code == EN_CHANGE && !st.filling)
        SetText(st, IDC_LABEL(7),
                swconfig::LogFileForName(TextOf(st, IDC_LABEL(7)), TextOf(st, IDC_EDIT(6))));
      return true;
    case IDC_SPINEDIT(4):
      // Keeps SpinEdit3's arrows bounded by SpinEdit4 while it is edited.
      if (code == EN_CHANGE && !st.filling) SetSpinRange(st, 3, OldDaysRange(st));
      return true;
    case IDC_SPINEDIT(3):
      // Leaving SpinEdit3 puts its value back inside its range.
      if (code == EN_KILLFOCUS) {
        // The stored bayOldDays is used when the text does not parse.
        const int v = SpinOf(st, 3, OldDaysRange(st), st.form->settings.bayOldDays);
        SetText(st, IDC_SPINEDIT(3), std::to_string(v));
      }
      return true;
    case IDC_LOGO:
      // STN_CLICKED arrives only when the logo control has the SS_NOTIFY style.
      if (code == STN_CLICKED)
        ShellExecuteA(frame, "open", kWebPage, nullptr, nullptr, SW_SHOWNORMAL);
      return true;
  }
  // False makes FrameProc return FALSE, leaving the message to default dialog handling.
  return false;
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    // Every page command reaches the frame unchanged, so Command handles the controls of all pages
    // in one place.
    SendMessageA(GetParent(page), WM_COMMAND, wparam, lparam);
    return TRUE;
  }
  return FALSE;
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  // Finds the module that holds this code, exe or DLL, so the templates are loaded from it; the
  // reference count is left unchanged, so there is nothing to free.
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&PageProc), &module);
  return module;
}

void CreatePages(HWND frame, DialogState& st) {
  HWND tab = GetDlgItem(frame, IDC_PAGES);
  for (size_t i = 0; i < kPageNames.size(); ++i) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(kPageNames[i]);
    SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  RECT area{};
  GetWindowRect(tab, &area);
  // With two points, MapWindowPoints converts the RECT from screen to frame client coordinates.
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&area), 2);
  // FALSE shrinks the whole tab rectangle to its display area, where each page is placed.
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  for (size_t i = 0; i < st.pages.size(); ++i) {
    st.pages[i] = CreateDialogParamA(
        ThisModule(), MAKEINTRESOURCEA(kFirstPage + static_cast<int>(i)), frame, PageProc, 0);
    // Each page is sized to the display area and placed right after the tab in Z-order; ShowPage
    // decides which page is visible.
    SetWindowPos(st.pages[i], tab, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOACTIVATE);
  }
}

INT_PTR CALLBACK FrameProc(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Stored first because Fill's EN_CHANGE notifications reach Command through PageProc, and
      // Command reads the state through StateOf.
      SetWindowLongPtrA(frame, DWLP_USER, lparam);
      DialogState& st = *reinterpret_cast<DialogState*>(lparam);
      // Pages must exist before Fill and AddHint, since Item finds controls only on them.
      CreatePages(frame, st);
      Fill(st);
      AddHint(frame, Item(st, IDC_EDIT(4)), kLocalIpHint);
      // Matches the tab control's initial selection of tab 0.
      ShowPage(st, 0);
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      // Only tab selection changes are handled; other notifications return FALSE.
      if (hdr->idFrom == IDC_PAGES && hdr->code == TCN_SELCHANGE) {
        ShowPage(*StateOf(frame),
                 static_cast<int>(SendMessageA(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return TRUE;
      }
      break;
    }
    case WM_COMMAND:
      // LOWORD is the control id and HIWORD the notification code.
      return Command(frame, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
  }
  return FALSE;
}

HWND OwnerWindow(const std::string& text) {
  char* end = nullptr;
  // The text must be a whole decimal window handle: "" or "1234x" (end stops at 'x') gives null,
  // and so does a number that is not a live window; the dialog then has no owner.
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return nullptr;
  HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
  return IsWindow(owner) ? owner : nullptr;
}

}  // namespace

bool ShowConfigDialog(const std::string& owner_window, ConfigForm& form, const SaveFn& save) {
  // Registers the tab, up-down and bar classes; the bar classes include tooltips, which AddHint
  // uses.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_TAB_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  DialogState st;
  st.form = &form;
  st.save = save;
  const INT_PTR result =
      DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_SWCONFIG), OwnerWindow(owner_window),
                      FrameProc, reinterpret_cast<LPARAM>(&st));
  // True only when OK closed the dialog, which needs a save that reported no failure or no save
  // function at all.
  return result == IDOK;
}

}  // namespace chaffguard
