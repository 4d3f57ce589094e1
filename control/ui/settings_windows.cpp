/*
 * Builds the three settings dialogs' child controls at fixed client-pixel positions and moves data
 * between those controls and the dialog logic. Each dialog creates its controls in OnInit, refills
 * them from Config() in OnShow and reacts to its buttons in OnCommand and to notifications in
 * OnMessage. The configuration dialog holds references to the other two and runs them modally from
 * its buttons. The service dialog shows one tab page's fields at a time by hiding the rest, and
 * the log-options dialog reaches the system font chooser through a hook that finds the dialog
 * object again through a window property. Every save goes through the ISettingsStore given to each
 * constructor.
 */
#include "ui/settings_windows.h"

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <cstdlib>

#include "common/text_encoding.h"
#include "core/config.h"
#include "core/translate.h"
#include "ui/control_ids.h"
#include "ui/ui_font.h"

namespace control::ui {

namespace {

// Text colour of the autostart note, applied in ConfigDialog::OnMessage.
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Height of every push button in the three dialogs, in client pixels.
constexpr int kButtonH = 25;

// Converts the logic layer's UTF-8 texts to the wide strings that the Win32 calls take.
std::wstring W(const std::string& s) { return common::Utf8ToWide(s); }

// --- TfServiceSettings layout ---
// The fields of a page in a grid of three columns inside the group box.
constexpr int kSvcGridX = 24, kSvcGridY = 120, kSvcColumnW = 145, kSvcRowH = 22;
// A field is a label followed directly by its edit box, so it fills 70 + 70 = 140 of a column's
// 145 pixels, which leaves 5 pixels between columns.
constexpr int kSvcLabelW = 70, kSvcEditW = 70, kSvcEditH = 20;

// Finds the field's page by comparing names with kServicePages; a page name that is found nowhere
// falls back to the first page, 0.
int PageOf(const ServiceField& f) {
  for (int i = 0; i < static_cast<int>(std::size(kServicePages)); ++i) {
    if (std::string(kServicePages[i]) == f.page) return i;
  }
  return 0;
}

}  // namespace

// --- TfServiceSettings ------------------------------------------------------

ServiceSettingsDialog::ServiceSettingsDialog(ISettingsStore& store, FaultCallback on_fault)
    : PixelDialog(kServiceSettingsClass, 475, 235, std::move(on_fault)), store_(store) {}

// The explanation font is made once in OnInit and kept for the object's lifetime, so it is
// released only here.
ServiceSettingsDialog::~ServiceSettingsDialog() {
  if (explanation_font_) DeleteObject(explanation_font_);
}

std::string ServiceSettingsDialog::Caption() const { return _("Service Settings"); }

void ServiceSettingsDialog::OnInit() {
  // The guard keeps a single font per object, even if OnInit runs again.
  if (!explanation_font_) {
    explanation_font_ = MakeFont(L"微软雅黑", 12);
  }
  const std::string explanation =
      _("你可以使用这种形式来设定服务名字和默认的端口.您可以设置Ostrel控制面板将检查的名称和默认端口。不要在名称中包含空格或引号。这不会成功改变服务和程序端口。") +
      "\r\n" + _("你可能仍然需要更改这些服务的配置文件。");
  Add(L"STATIC", explanation, SS_LEFT, 8, 6, 459, 64, kSvcExplanation, explanation_font_);
  // The tab control only draws the tabs. The fields are separate children of the dialog laid over
  // it, so switching pages means hiding and showing them in ShowPage.
  HWND tabs = Add(WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS, 8, 74, 459, 122, kSvcPages);
  for (int i = 0; i < static_cast<int>(std::size(kServicePages)); ++i) {
    std::wstring text = W(kServicePages[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // pszText points into the loop-local string, which lives through the TabCtrl_InsertItem call
    // that reads it.
    item.pszText = text.data();
    TabCtrl_InsertItem(tabs, i, &item);
  }
  HWND group = Add(L"BUTTON", "", BS_GROUPBOX | WS_CLIPSIBLINGS, 16, 102, 443, 86, kSvcGroup);
  const auto& fields = ServiceFields();
  // slot counts fields within their own page, so each page's grid starts again at the top left.
  // This expects a page's fields to sit together in ServiceFields(), because any change of page
  // resets slot to 0.
  int slot = 0, page = -1;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int p = PageOf(fields[i]);
    if (p != page) slot = 0, page = p;
    // Three fields per row: slot 4 lands in column 1, row 1, at x = 24 + 145 = 169 and y = 120 +
    // 22 = 142.
    const int x = kSvcGridX + (slot % 3) * kSvcColumnW, y = kSvcGridY + (slot / 3) * kSvcRowH;
    // Control ids follow the global field index, not the slot, so field i is always kSvcLabelBase
    // + i and kSvcFieldBase + i; OnShow, ShowPage and Save depend on this.
    const int n = static_cast<int>(i);
    Add(L"STATIC", fields[i].caption, SS_LEFT | SS_CENTERIMAGE, x, y, kSvcLabelW, kSvcEditH,
        kSvcLabelBase + n);
    Add(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, x + kSvcLabelW, y, kSvcEditW, kSvcEditH,
        kSvcFieldBase + n, nullptr, WS_EX_CLIENTEDGE);
    ++slot;
  }
  // The page control lies below the group box, and both below the fields.
  SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The order of the two calls matters: the window moved last ends up lowest, so the tab control
  // lies under the group box.
  SetWindowPos(tabs, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Add(L"BUTTON", _("取消"), BS_PUSHBUTTON | WS_TABSTOP, 303, 204, 78, kButtonH, IDCANCEL);
  // Save is the default push button, so Enter in an edit box sends IDOK and runs Save.
  Add(L"BUTTON", _("保存"), BS_DEFPUSHBUTTON | WS_TABSTOP, 389, 204, 78, kButtonH, IDOK);
}

// The texts come back one per field in ServiceFields() order, which matches the edit ids. ShowPage
// then shows page_ again, so a reopened dialog shows the page that was last on screen.
void ServiceSettingsDialog::OnShow() {
  const std::vector<std::string> texts = FillServiceSettings(Config());
  for (std::size_t i = 0; i < texts.size(); ++i)
    SetItemText(kSvcFieldBase + static_cast<int>(i), texts[i]);
  ShowPage(page_);
}

void ServiceSettingsDialog::ShowPage(int page) {
  page_ = page;
  TabCtrl_SetCurSel(Item(kSvcPages), page);
  // The group box caption is the page name followed by an untranslated " Settings".
  SetItemText(kSvcGroup, std::string(kServicePages[page]) + " Settings");
  const auto& fields = ServiceFields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int show = PageOf(fields[i]) == page ? SW_SHOW : SW_HIDE;
    ShowWindow(Item(kSvcLabelBase + static_cast<int>(i)), show);
    ShowWindow(Item(kSvcFieldBase + static_cast<int>(i)), show);
  }
}

// Reads every field, shown or hidden, so the values on pages that are not on screen are checked
// and saved as well.
void ServiceSettingsDialog::Save() {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < ServiceFields().size(); ++i)
    texts.push_back(ItemText(kSvcFieldBase + static_cast<int>(i)));
  const ServiceSaveResult result = SaveServiceSettings(texts, Config(), store_);
  // Each message from the check gets its own box. The dialog stays open unless the logic reports
  // that it saved, so invalid input can still be corrected.
  for (const std::string& message : result.messages) ShowMessage(message);
  if (result.saved) Close(IDOK);
}

// Only IDOK and IDCANCEL are handled; any other command, such as an edit box notification, is
// ignored.
void ServiceSettingsDialog::OnCommand(int id, int, HWND) {
  if (id == IDOK)
    Save();
  else if (id == IDCANCEL)
    Close(IDCANCEL);
}

// Handles only the tab control's selection change. Every other message returns false and is not
// handled here.
bool ServiceSettingsDialog::OnMessage(UINT msg, WPARAM, LPARAM lp, INT_PTR* result) {
  if (msg != WM_NOTIFY) return false;
  const auto* header = reinterpret_cast<const NMHDR*>(lp);
  if (header->idFrom != kSvcPages || header->code != TCN_SELCHANGE) return false;
  // TCN_SELCHANGE arrives after the new tab has been selected, so the current selection is the new
  // page.
  ShowPage(TabCtrl_GetCurSel(header->hwndFrom));
  *result = 0;
  return true;
}

// --- TfLogOptions -----------------------------------------------------------

namespace {

// The property name under which ChooserHook keeps the owning LogOptionsDialog on the chooser
// window.
constexpr wchar_t kChooserOwnerProp[] = L"OstrelLogOptions";

// Turns a LOGFONT height back into points. At 96 dpi a height of -16 gives 16 * 72 / 96 = 12. The
// sign is dropped because Choose uses negative character heights.
int PointsOf(const LOGFONTW& lf) {
  return MulDiv(std::abs(static_cast<int>(lf.lfHeight)), 72, ScreenDpi());
}

}  // namespace

LogOptionsDialog::LogOptionsDialog(ISettingsStore& store, AdjustLogFont adjust,
                                   FaultCallback on_fault)
    : PixelDialog(kLogOptionsClass, 264, 147, std::move(on_fault)),
      store_(store),
      adjust_(std::move(adjust)) {}

std::string LogOptionsDialog::Caption() const { return _("字体设置"); }

void LogOptionsDialog::OnInit() {
  Add(L"STATIC", _("字体"), SS_LEFT | SS_CENTERIMAGE, 12, 12, 80, 21, kLogFontLabel);
  // The font and size edits are disabled and only display text; they change only through the
  // chooser.
  Add(L"EDIT", "", ES_AUTOHSCROLL | WS_DISABLED, 96, 12, 156, 21, kLogFontEdit, nullptr,
      WS_EX_CLIENTEDGE);
  Add(L"STATIC", _("字体尺寸"), SS_LEFT | SS_CENTERIMAGE, 12, 42, 80, 21, kLogFontSizeLabel);
  Add(L"EDIT", "", ES_AUTOHSCROLL | WS_DISABLED, 96, 42, 156, 21, kLogFontSizeEdit, nullptr,
      WS_EX_CLIENTEDGE);
  Add(L"BUTTON", _("选择字体"), BS_PUSHBUTTON | WS_TABSTOP, 96, 74, 156, kButtonH, kLogFontSelect);
  Add(L"BUTTON", _("取消"), BS_PUSHBUTTON | WS_TABSTOP, 96, 112, 76, kButtonH, IDCANCEL);
  Add(L"BUTTON", _("保存"), BS_PUSHBUTTON | WS_TABSTOP, 176, 112, 76, kButtonH, kLogFontSave);
}

// Reloads the logic's state from Config() before the texts are shown.
void LogOptionsDialog::OnShow() {
  logic_.Show(Config());
  ShowTexts();
}

// Both edit boxes show the logic's texts, so every change of the chosen font ends here.
void LogOptionsDialog::ShowTexts() {
  const LogFontTextPair texts = logic_.Texts();
  SetItemText(kLogFontEdit, texts.font);
  SetItemText(kLogFontSizeEdit, texts.size);
}

// The chooser's "Apply" button: its current font becomes the chosen one.
UINT_PTR CALLBACK LogOptionsDialog::ChooserHook(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // lParam here is the CHOOSEFONTW given to ChooseFontW, and Choose put this dialog in its
  // lCustData. Storing that pointer on the chooser window lets later messages reach the object
  // from this static function. TRUE leaves the default focus in place.
  if (msg == WM_INITDIALOG) {
    const auto* cf = reinterpret_cast<const CHOOSEFONTW*>(lp);
    SetPropW(dialog, kChooserOwnerProp, reinterpret_cast<HANDLE>(cf->lCustData));
    return TRUE;
  }
  // The property is removed when the chooser is destroyed, so none is left on a dead window.
  if (msg == WM_DESTROY) {
    RemovePropW(dialog, kChooserOwnerProp);
    return FALSE;
  }
  // psh3 is the chooser's Apply button from dlgs.h; the button is present because Choose sets
  // CF_APPLY. WM_CHOOSEFONT_GETLOGFONT reads the current selection without closing the chooser.
  if (msg == WM_COMMAND && LOWORD(wp) == psh3) {
    auto* self = static_cast<LogOptionsDialog*>(GetPropW(dialog, kChooserOwnerProp));
    LOGFONTW lf{};
    SendMessageW(dialog, WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(&lf));
    if (self) {
      self->logic_.ChooserApplied({common::WideToUtf8(lf.lfFaceName), PointsOf(lf)});
      self->ShowTexts();
    }
  }
  // FALSE leaves every message to the chooser's own processing as well.
  return FALSE;
}

void LogOptionsDialog::Choose() {
  const LogFont current = logic_.ChooserFont();
  LOGFONTW lf{};
  // Converts points to a negative character height: 12 points at 96 dpi gives -MulDiv(12, 96, 72)
  // = -16.
  lf.lfHeight = -MulDiv(current.size, ScreenDpi(), 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  // A longer face name is cut to LF_FACESIZE characters, counting the terminator.
  lstrcpynW(lf.lfFaceName, W(current.name).c_str(), LF_FACESIZE);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = Handle();
  cf.lpLogFont = &lf;
  // CF_INITTOLOGFONTSTRUCT makes the chooser start from lf, and CF_ENABLEHOOK sends its messages
  // through ChooserHook.
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_APPLY | CF_ENABLEHOOK;
  cf.lpfnHook = ChooserHook;
  cf.lCustData = reinterpret_cast<LPARAM>(this);
  if (ChooseFontW(&cf)) {
    // iPointSize is in tenths of a point, so 105 becomes 10 by integer division.
    const LogFont accepted{common::WideToUtf8(lf.lfFaceName), cf.iPointSize / 10};
    logic_.ChooserClosed(&accepted);
  } else {
    // Cancel passes null to the logic. An Apply made earlier in the same chooser session has
    // already reached the logic through the hook.
    logic_.ChooserClosed(nullptr);
  }
  ShowTexts();
}

void LogOptionsDialog::OnCommand(int id, int, HWND) {
  switch (id) {
    case kLogFontSelect:
      Choose();
      break;
    case kLogFontSave: {
      // The font passed on and saved is the one the logic holds right now.
      const LogFont font = logic_.ChooserFont();
      // The log view is adjusted before the store is written, and the dialog closes whatever Save
      // returns.
      if (adjust_) adjust_(font.name, font.size);
      (void)logic_.Save(Config(), store_);  // a failed save has shown its error box
      Close(IDOK);
      break;
    }
    case IDCANCEL:
      Close(IDCANCEL);
      break;
    default:
      break;
  }
}

// --- TfConfig ---------------------------------------------------------------

ConfigDialog::ConfigDialog(ISettingsStore& store, ServiceSettingsDialog& services,
                           LogOptionsDialog& log_options, std::function<POINT()> origin,
                           FaultCallback on_fault)
    : PixelDialog(kConfigDialogClass, 343, 397, std::move(on_fault)),
      store_(store),
      services_(services),
      log_options_(log_options),
      origin_(std::move(origin)) {}

std::string ConfigDialog::Caption() const { return _("配置管理"); }

void ConfigDialog::OnInit() {
  constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
  constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
  Add(L"STATIC", _("编辑器:"), SS_LEFT, 8, 8, 327, 14, kCfgEditorLabel);
  Add(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, 8, 24, 300, 21, kCfgEditor, nullptr,
      WS_EX_CLIENTEDGE);
  Add(L"BUTTON", "...", kButton, 312, 23, 23, 23, kCfgSelectEditor);
  Add(L"STATIC", _("浏览器 (empty = system default)"), SS_LEFT, 8, 54, 327, 14, kCfgBrowserLabel);
  Add(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, 8, 70, 300, 21, kCfgBrowser, nullptr,
      WS_EX_CLIENTEDGE);
  Add(L"BUTTON", "...", kButton, 312, 69, 23, 23, kCfgSelectBrowser);

  HWND group = Add(L"BUTTON", _("自动启动模块"), BS_GROUPBOX, 8, 100, 327, 102, kCfgAutostartGroup);
  // The check box ids run on from kCfgASApache in this order; OnShow and Fields use the same order
  // to match boxes to fields.
  const char* modules[] = {"Apache", "MySQL", "FileZilla", "Corvane", "Tomcat"};
  for (int i = 0; i < 5; ++i) {
    // Three boxes per row: box 3 sits at x = 20, y = 142, and box 4 at x = 120, y = 142.
    Add(L"BUTTON", modules[i], kCheck, 20 + (i % 3) * 100, 120 + (i / 3) * 22, 95, 17,
        kCfgASApache + i);
  }
  Add(L"STATIC", _("你所选择的模块将会被自动启动。包括(重启电脑或者软件)"), SS_LEFT, 20, 166, 305,
      30, kCfgAutostartLabel);
  // Sending the group box to the bottom keeps it from covering the boxes and the note that were
  // created after it.
  SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  Add(L"BUTTON", _("默认启为迷你面板"), kCheck, 8, 212, 327, 17, kCfgMinimized);
  Add(L"BUTTON", _("开启Tomcat 输出窗口"), kCheck, 8, 234, 327, 17, kCfgTomcatVisible);
  Add(L"BUTTON", _("启动时检查默认端口"), kCheck, 8, 256, 327, 17, kCfgCheckDefaultPorts);
  Add(L"BUTTON", _("显示调试信息"), kCheck, 8, 278, 165, 17, kCfgDebug);
  // The 120-pixel height includes the dropped-down list; the closed box shows a single line.
  HWND details = Add(L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 180, 276, 155,
                     120, kCfgDebugDetails);
  for (const char* item : kDebugDetailsItems) {
    // The temporary wide string lives until the end of the full expression, which covers the
    // synchronous SendMessageW.
    SendMessageW(details, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(item).c_str()));
  }
  // The language and user-defined files buttons stay disabled: the language
  // is always English and the file lists are edited in the settings file.
  Add(L"BUTTON", "Change Language", kButton | WS_DISABLED, 8, 306, 160, kButtonH, kCfgLanguage);
  Add(L"BUTTON", _("服务和端口设置"), kButton, 175, 306, 160, kButtonH, kCfgServiceSettings);
  Add(L"BUTTON", "User Defined Files", kButton | WS_DISABLED, 8, 336, 160, kButtonH,
      kCfgUserDefined);
  Add(L"BUTTON", _("字体设置"), kButton, 175, 336, 160, kButtonH, kCfgLogSettings);
  Add(L"BUTTON", _("取消"), kButton, 175, 366, 78, kButtonH, IDCANCEL);
  Add(L"BUTTON", _("保存"), kButton, 257, 366, 78, kButtonH, kCfgSave);
}

// Runs at every showing, so changes left unsaved in an earlier showing are replaced by the stored
// values.
void ConfigDialog::OnShow() {
  const ConfigDialogFields f = FillConfigDialog(Config());
  SetItemText(kCfgEditor, f.Editor);
  SetItemText(kCfgBrowser, f.Browser);
  const bool boxes[] = {f.ASApache, f.ASMySQL, f.ASFileZilla, f.ASCorvane, f.ASTomcat};
  for (int i = 0; i < 5; ++i) SetChecked(kCfgASApache + i, boxes[i]);
  SetChecked(kCfgMinimized, f.Minimized);
  SetChecked(kCfgTomcatVisible, f.TomcatVisible);
  SetChecked(kCfgCheckDefaultPorts, f.CheckDefaultPorts);
  SetChecked(kCfgDebug, f.Debug);
  // The index selects from the entries added from kDebugDetailsItems; an index outside that list
  // leaves nothing selected.
  SendMessageW(Item(kCfgDebugDetails), CB_SETCURSEL, static_cast<WPARAM>(f.debug_details), 0);
  // Shows or hides the details list to match the Debug box that was just set.
  ShowDetails();
}

// Only Debug is copied from the live check box into f; it is the one field passed to
// DebugDetailsVisible here.
void ConfigDialog::ShowDetails() {
  ConfigDialogFields f;
  f.Debug = Checked(kCfgDebug);
  ShowWindow(Item(kCfgDebugDetails), DebugDetailsVisible(f) ? SW_SHOW : SW_HIDE);
}

ConfigDialogFields ConfigDialog::Fields() const {
  ConfigDialogFields f;
  f.Editor = ItemText(kCfgEditor);
  f.Browser = ItemText(kCfgBrowser);
  bool* boxes[] = {&f.ASApache, &f.ASMySQL, &f.ASFileZilla, &f.ASCorvane, &f.ASTomcat};
  for (int i = 0; i < 5; ++i) *boxes[i] = Checked(kCfgASApache + i);
  f.Minimized = Checked(kCfgMinimized);
  f.TomcatVisible = Checked(kCfgTomcatVisible);
  f.CheckDefaultPorts = Checked(kCfgCheckDefaultPorts);
  f.Debug = Checked(kCfgDebug);
  f.debug_details =
      static_cast<int>(SendMessageW(Item(kCfgDebugDetails), CB_GETCURSEL, 0, 0));  // CB_ERR is -1
  return f;
}

void ConfigDialog::Save() {
  // The values come from the controls' current state through Fields(), not from Config().
  if (!SaveConfigDialog(Fields(), Config(), store_)) return;  // the store has shown its error
  MessageBoxW(Handle(), W(kConfigSavedText).c_str(), W(kConfigSavedCaption).c_str(), MB_OK);
  Close(IDOK);
}

void ConfigDialog::PickFile(int edit_id) {
  // With a folder in the edit the picker starts there with the file part
  // chosen; otherwise it starts where the system puts it, with no name.
  const PickerStart start = PickerStartFor(ItemText(edit_id));
  std::wstring file(32768, L'\0');
  const std::wstring folder = W(start.folder);
  // The buffer starts with the file part only when a folder was found; otherwise it stays empty,
  // so the picker proposes no name.
  if (!folder.empty()) lstrcpynW(file.data(), W(start.file).c_str(), static_cast<int>(file.size()));
  std::wstring filter;
  // Each filter entry is a description and a pattern, each followed by a NUL, and the extra NUL
  // after the last pair ends the list. std::wstring keeps the embedded NULs.
  for (const auto& pair : kPickerFilter) filter += W(pair[0]) + L'\0' + W(pair[1]) + L'\0';
  filter += L'\0';
  const std::wstring ext = W(kPickerDefaultExt);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = Handle();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrDefExt = ext.c_str();
  // OFN_NOCHANGEDIR keeps the process's current directory unchanged after browsing.
  ofn.Flags =
      OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
  // Cancelling the picker leaves the edit box as it was.
  if (!GetOpenFileNameW(&ofn)) return;
  SetItemText(edit_id, common::WideToUtf8(file.c_str()));
}

void ConfigDialog::OnCommand(int id, int code, HWND) {
  switch (id) {
    case kCfgDebug:
    case kCfgCheckDefaultPorts:
    case kCfgTomcatVisible:
      // All three boxes refresh whether the details list is visible, but only when clicked.
      if (code == BN_CLICKED) ShowDetails();
      break;
    case kCfgSelectEditor:
      PickFile(kCfgEditor);
      break;
    case kCfgSelectBrowser:
      PickFile(kCfgBrowser);
      break;
    case kCfgServiceSettings:
      services_.RunModal(Handle(), kCentre, kCentre);
      break;
    case kCfgLogSettings: {
      // Without an origin callback the log font dialog falls back to kCentre for both coordinates,
      // like the service dialog.
      const POINT at = origin_ ? origin_() : POINT{kCentre, kCentre};
      log_options_.RunModal(Handle(), at.x, at.y);
      break;
    }
    case kCfgSave:
      Save();
      break;
    case IDCANCEL:
      Close(IDCANCEL);
      break;
    default:
      break;
  }
}

// Only the autostart note gets blue text. ColourStatic's result becomes the answer to the message.
bool ConfigDialog::OnMessage(UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result) {
  if (msg != WM_CTLCOLORSTATIC || reinterpret_cast<HWND>(lp) != Item(kCfgAutostartLabel))
    return false;
  *result = ColourStatic(reinterpret_cast<HDC>(wp), kBlue);
  return true;
}

}  // namespace control::ui
