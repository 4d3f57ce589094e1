/*
 * Runs the main dialog: a log edit control, a page container with five task pages that share
 * TaskProc, and the modal and progress dialogs. g_app holds the state they share: the instance set
 * by InitWindows, the context and getenv function set by RunMainWindow, the main window handle,
 * and the last picked path. InitWindows must run before RunMainWindow so the custom classes exist.
 * While the main window lives, the context's output goes to the end of the log. TaskProc reads a
 * page's fields and calls the matching task with the current log length.
 */
#include "ui/main_window.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "command/cli.h"
#include "command/tasks.h"
#include "ui/controls.h"
#include "ui/resource.h"

namespace foldmend::ui {

namespace {

// Longest text read from a field; TextOf's buffer has one more byte for the terminator, and longer
// text is cut.
constexpr int kFieldChars = 512;
// Pause after the move dialog is painted and before its gauge is created.
constexpr DWORD kMoveSettleMs = 500;

// The program's state that the windows share: one main window at a time.
struct App {
  HINSTANCE instance = nullptr;
  Context* ctx = nullptr;
  std::function<const char*(const char*)> getenv_fn;
  HWND main = nullptr;
  std::string last_path;  // the pickers' last chosen path
};
// ctx is set only for the duration of RunMainWindow, and main only while the main dialog exists.
App g_app;

std::string TextOf(HWND w) {
  char buf[kFieldChars + 1] = {};
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

// The log length lets tasks decide whether to emit a separator first; it is 0 when there is no
// main window.
std::size_t LogLength() {
  return g_app.main
             ? static_cast<std::size_t>(GetWindowTextLengthA(GetDlgItem(g_app.main, IDC_LOG)))
             : 0;
}

// Putting the caret at the end and replacing the empty selection appends without resending the
// whole log, then scrolls the new text into view.
void AppendToLog(const std::string& text) {
  HWND log = GetDlgItem(g_app.main, IDC_LOG);
  int end = GetWindowTextLengthA(log);
  SendMessageA(log, EM_SETSEL, end, end);
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(log, EM_SCROLLCARET, 0, 0);
}

void ShowMessageBox(HWND owner, const std::string& text) {
  MessageBoxA(owner, text.c_str(), kCaption, MB_OK);
}

// Closes the dialog on OK or Cancel, with that button's ID as the result.
INT_PTR CALLBACK ModalProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      ApplyDialogConventions(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
      }
      break;
  }
  return FALSE;
}

// The open-file dialog with the program's caption; the chosen path, or ""
// when cancelled.
std::string OpenFile(HWND owner, const std::string& start, const char* filters) {
  // The start path is cut to MAX_PATH - 1 characters.
  char path[MAX_PATH] = {};
  lstrcpynA(path, start.c_str(), sizeof path);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filters;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = sizeof path;
  ofn.lpstrTitle = kCaption;
  // OFN_NOCHANGEDIR leaves the process's current directory unchanged, since relative paths depend
  // on it.
  ofn.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
  return GetOpenFileNameA(&ofn) ? std::string(path) : std::string();
}

// Filter strings are description/pattern pairs separated by NULs; the literal's implicit NUL ends
// the list.
constexpr char kFolderFilters[] =
    "Vantric Mail folder files (*.VTM)\0*.VTM\0All files (*.*)\0*.*\0";
constexpr char kSettingsFilters[] =
    "Vantric Mail Settings files (VMAIL.INI)\0VMAIL.INI\0All files (*.*)\0*.*\0";

void PickFolderFile(HWND page, int edit_id) {
  HWND edit = GetDlgItem(page, edit_id);
  // PickerStart chooses between the field's text and the last chosen path.
  std::string chosen = OpenFile(page, PickerStart(TextOf(edit), g_app.last_path), kFolderFilters);
  if (chosen.empty()) return;
  g_app.last_path = chosen;
  SetWindowTextA(edit, chosen.c_str());
  SetFocus(edit);
}

void PickSettingsFile(HWND page) {
  HWND edit = GetDlgItem(page, IDC_FIELD1);
  std::string chosen = OpenFile(page, PickerStart(TextOf(edit), g_app.last_path), kSettingsFilters);
  if (chosen.empty()) return;
  // The field and the remembered path get the folder of the chosen VMAIL.INI, not the file itself.
  std::string dir = SettingsDirectory(chosen);
  g_app.last_path = dir;
  SetWindowTextA(edit, dir.c_str());
  SetFocus(edit);
}

// Leaves both the field and last_path unchanged on cancel or when the item has no file-system
// path.
void PickDirectory(HWND page, int edit_id) {
  BROWSEINFOA bi{};
  char name[MAX_PATH] = {};
  bi.hwndOwner = page;
  bi.pszDisplayName = name;
  bi.lpszTitle = kCaption;
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST item = SHBrowseForFolderA(&bi);
  if (!item) return;
  char path[MAX_PATH] = {};
  if (SHGetPathFromIDListA(item, path)) SetDlgItemTextA(page, edit_id, path);
  // The item list returned by the folder browser is freed with CoTaskMemFree.
  CoTaskMemFree(item);
}

// Message boxes are owned by the page. For the length of the move, the context reports progress to
// a MoveDialog, and the previous reporter is put back afterwards.
void MoveNow(HWND page) {
  TaskUi tui{[page](const std::string& t) { ShowMessageBox(page, t); },
             [page] { ShowMailboxNotAccessible(page); }};
  MoveDialog progress;
  MoveProgress* before = g_app.ctx->progress;
  g_app.ctx->progress = &progress;
  MoveTask(*g_app.ctx, TextOf(GetDlgItem(page, IDC_FIELD1)), TextOf(GetDlgItem(page, IDC_FIELD2)),
           LogLength(), tui);
  g_app.ctx->progress = before;
  SetFocus(page);
}

// The page of the container that is shown, or nullptr.
HWND CurrentPage(HWND main) {
  for (HWND page : ContainerPages(GetDlgItem(main, IDC_PAGES)))
    if (IsWindowVisible(page)) return page;
  return nullptr;
}

// Enter in a task page. MAIN has no default button, so the dialog manager
// sends it IDOK for Enter in an edit field, or the id of a focused push
// button. Neither closes the window: a page's own visible button is passed
// to its page, anything else with the focus in the shown page presses that
// page's task button (Move now..., Check now..., ...). Enter elsewhere (the
// log pane, the tab strip) does nothing.
void EnterPressed(HWND main, WPARAM wparam, LPARAM lparam) {
  HWND page = CurrentPage(main);
  if (!page) return;
  HWND control = reinterpret_cast<HWND>(lparam);
  // A control that belongs to the shown page and is visible is one of that page's own buttons.
  if (control && GetParent(control) == page && IsWindowVisible(control)) {
    SendMessageA(page, WM_COMMAND, wparam, lparam);
    return;
  }
  HWND focus = GetFocus();
  if (!focus || !IsChild(page, focus)) return;
  // The first of these IDs that exists on the page is pressed.
  for (int id : {IDC_MOVE_NOW, IDC_CHECK_NOW, IDC_REPAIR_NOW, IDC_COMPACT_NOW, IDC_FIX_NOW}) {
    if (HWND task = GetDlgItem(page, id)) {
      SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(task));
      return;
    }
  }
}

INT_PTR CALLBACK MainProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // Set first so the log sink and LogLength can find the log.
      g_app.main = dialog;
      ApplyDialogConventions(dialog);
      HWND log = GetDlgItem(dialog, IDC_LOG);
      SendMessageA(log, EM_SETLIMITTEXT, 0, 0);  // keeps every line
      int end = GetWindowTextLengthA(log);
      SendMessageA(log, EM_SETSEL, end, end);
      // From here on, everything the context emits is appended to the log, until WM_DESTROY
      // removes the sink.
      g_app.ctx->out.SetSink([](int, const std::string& text) { AppendToLog(text); });
      std::vector<Page> pages = {{"T_MOVE", IDS_PAGE_MOVE, TaskProc},
                                 {"T_CHECK", IDS_PAGE_CHECK, TaskProc},
                                 {"T_REPAIR", IDS_PAGE_REPAIR, TaskProc},
                                 {"T_COMPACT", IDS_PAGE_COMPACT, TaskProc},
                                 {"T_FIXIDS", IDS_PAGE_FIXIDS, TaskProc}};
      HWND container = CreatePageContainer(dialog, IDC_PAGE_PLACE, IDC_PAGES, pages);
      SetFocus(container);
      // FALSE because the focus has been set to the container explicitly.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_USAGE:
          ShowUsage(dialog);
          // The container passes the focus on to its current page.
          SetFocus(GetDlgItem(dialog, IDC_PAGES));
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wparam));
          return TRUE;
        default:
          // Enter arrives as IDOK with code BN_CLICKED (0). Every remaining ID returns TRUE, so
          // nothing but IDCANCEL closes the window.
          if (HIWORD(wparam) == BN_CLICKED) EnterPressed(dialog, wparam, lparam);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // Output after this point no longer goes to a log that is being destroyed.
      g_app.ctx->out.SetSink(nullptr);
      g_app.main = nullptr;
      break;
  }
  return FALSE;
}

}  // namespace

void InitWindows(HINSTANCE instance) {
  g_app.instance = instance;
  RegisterGaugeClass(instance);
  RegisterPageContainerClass(instance);
  // Builds the bold font up front, before any dialog asks for it.
  BoldGuiFont();
}

void RunMainWindow(Context& ctx, const std::function<const char*(const char*)>& getenv_fn) {
  g_app.ctx = &ctx;
  g_app.getenv_fn = getenv_fn;
  // The folder browser of the directory pickers needs COM, single-threaded,
  // on this (the windows') thread.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // Modal, with no owner; it returns once MainProc calls EndDialog.
  DialogBoxParamA(g_app.instance, "MAIN", nullptr, MainProc, 0);
  if (SUCCEEDED(com)) CoUninitialize();
  g_app.ctx = nullptr;
}

void ShowUsage(HWND parent) { DialogBoxParamA(g_app.instance, "USAGE", parent, ModalProc, 0); }

void ShowMailboxNotAccessible(HWND parent) {
  DialogBoxParamA(g_app.instance, "E_MOVE", parent, ModalProc, 0);
}

void MoveDialog::Open(const std::string& from, const std::string& to) {
  // A modeless dialog owned by the main window. If it cannot be created, dialog_ stays null and
  // the other methods do nothing.
  dialog_ = CreateDialogParamA(g_app.instance, "MOVE", g_app.main, ModalProc, 0);
  if (!dialog_) return;
  SetDlgItemTextA(dialog_, IDC_MOVE_FROM, from.c_str());
  SetDlgItemTextA(dialog_, IDC_MOVE_TO, to.c_str());
  ShowWindow(dialog_, SW_SHOW);
  SetForegroundWindow(dialog_);
  UpdateWindow(dialog_);
  // Blocks this thread without pumping messages, after the dialog has been painted once.
  Sleep(kMoveSettleMs);
  // The gauge takes the place of the placeholder only after the pause.
  gauge_ = CreateGauge(dialog_, IDC_GAUGE_PLACE, IDC_GAUGE);
  UpdateWindow(dialog_);
}

void MoveDialog::CurrentFile(const std::string& name) {
  if (!dialog_) return;
  SetDlgItemTextA(dialog_, IDC_MOVE_FILE, name.c_str());
  UpdateWindow(dialog_);
}

void MoveDialog::Gauge(std::uint64_t done, std::uint64_t total) {
  if (!gauge_) return;
  SetGauge(gauge_, done, total);
  UpdateWindow(gauge_);
}

void MoveDialog::Close() {
  if (dialog_) DestroyWindow(dialog_);
  // The gauge is a child of the dialog and is destroyed with it, so both handles are cleared.
  dialog_ = gauge_ = nullptr;
}

}  // namespace foldmend::ui

using namespace foldmend;
using namespace foldmend::ui;

extern "C" INT_PTR CALLBACK TaskProc(HWND page, UINT message, WPARAM wparam, LPARAM) {
  // Handles only WM_COMMAND with notification code 0 (BN_CLICKED); any other message returns 0 for
  // default dialog processing.
  if (message != WM_COMMAND || HIWORD(wparam) != 0) return 0;
  // Outside RunMainWindow there is no context; the command is marked handled and nothing runs.
  if (!g_app.ctx) return 1;
  Context& ctx = *g_app.ctx;
  // Read once here; only the four tasks that take a folder path below use it.
  std::string field = TextOf(GetDlgItem(page, IDC_FIELD1));
  switch (LOWORD(wparam)) {
    case IDC_MOVE_NOW:
      MoveNow(page);
      return 1;
    case IDC_REPAIR_NOW:
      RepairTask(ctx, field, LogLength(), g_app.getenv_fn);
      break;
    case IDC_CHECK_NOW:
      CheckTask(ctx, field, LogLength());
      break;
    case IDC_COMPACT_NOW:
      CompactTask(ctx, field, LogLength());
      break;
    case IDC_FIX_NOW:
      FixIdsTask(ctx, field, LogLength());
      break;
    case IDC_PICK_FOLDER1:
      PickFolderFile(page, IDC_FIELD1);
      return 1;
    case IDC_PICK_FOLDER2:
      PickFolderFile(page, IDC_FIELD2);
      return 1;
    case IDC_PICK_DIR1:
      PickDirectory(page, IDC_FIELD1);
      return 1;
    case IDC_PICK_DIR2:
      PickDirectory(page, IDC_FIELD2);
      return 1;
    case IDC_PICK_SETTINGS:
      PickSettingsFile(page);
      return 1;
    default:
      return 1;
  }
  // Only the four log-writing tasks reach this point; the move and the pickers return earlier and
  // set the focus themselves.
  SetFocus(GetDlgItem(page, IDC_FIELD1));
  return 1;
}
