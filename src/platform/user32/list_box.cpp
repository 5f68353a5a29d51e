// The list box control of the dialogs: its messages (LB_ADDSTRING and the rest, through
// SendMessageA), its lines on the dialog, and the selection the player moves.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/user32/open_dialog.h"

namespace lockstep::platform::user32 {
namespace {

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

LRESULT CALLBACK OpenDialog::ListBoxProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  OpenDialog* owner = WithControl(handle);
  Control* list = owner ? owner->ControlByHandle(handle) : nullptr;
  if (!list) return 0;
  int count = static_cast<int>(list->lines.size());
  auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case LB_ADDSTRING: {
      if (!lParam) return LB_ERR;
      std::string line = reinterpret_cast<LPCSTR>(lParam);
      size_t at = list->lines.size();
      if (list->style & LBS_SORT) {
        auto after = std::upper_bound(list->lines.begin(), list->lines.end(), line, LessIgnoringCase);
        at = static_cast<size_t>(after - list->lines.begin());
      }
      try {
        list->lines.insert(list->lines.begin() + static_cast<ptrdiff_t>(at), std::move(line));
      } catch (...) {
        return LB_ERRSPACE;
      }
      if (list->selection >= static_cast<int>(at)) ++list->selection;
      return static_cast<LRESULT>(at);
    }
    case LB_RESETCONTENT:
      list->lines.clear();
      list->selection = -1;
      list->topLine = 0;
      return 0;
    case LB_GETCOUNT:
      return count;
    case LB_GETCURSEL:
      return list->selection;
    case LB_SETCURSEL:
      // -1 clears the selection; so does a line the list does not have (an error).
      if (index < 0 || index >= count) {
        list->selection = -1;
        return LB_ERR;
      }
      list->selection = index;
      owner->ShowLine(*list, index);
      return index;
    case LB_GETTEXTLEN:
      if (index < 0 || index >= count) return LB_ERR;
      return static_cast<LRESULT>(list->lines[static_cast<size_t>(index)].size());
    case LB_GETTEXT: {
      if (index < 0 || index >= count || !lParam) return LB_ERR;
      const std::string& line = list->lines[static_cast<size_t>(index)];
      std::memcpy(reinterpret_cast<char*>(lParam), line.c_str(), line.size() + 1);
      return static_cast<LRESULT>(line.size());
    }
    default:
      return 0;
  }
}

// The list that the arrow keys move: the focused one, else the dialog's first.
Control* OpenDialog::KeyList() {
  if (focus_ >= 0 && controls_[static_cast<size_t>(focus_)].kind == ControlClass::ListBox) {
    return &controls_[static_cast<size_t>(focus_)];
  }
  for (Control& control : controls_) {
    if (control.kind == ControlClass::ListBox && (control.style & WS_VISIBLE) && control.Enabled()) return &control;
  }
  return nullptr;
}

int OpenDialog::VisibleLines(const Control& list) const {
  int inside = list.rect.bottom - list.rect.top - 2 * kListBoxEdge;
  return std::max(1, inside / std::max(1, units_.lineHeight));
}

// The line under y, or -1 below the last line.
int OpenDialog::LineAt(const Control& list, int y) const {
  int inside = y - list.rect.top - kListBoxEdge;
  if (inside < 0) return -1;
  int line = list.topLine + inside / std::max(1, units_.lineHeight);
  return line < static_cast<int>(list.lines.size()) ? line : -1;
}

void OpenDialog::ShowLine(Control& list, int line) {
  int visible = VisibleLines(list);
  if (line < list.topLine) list.topLine = line;
  if (line >= list.topLine + visible) list.topLine = line - visible + 1;
}

// A selection the player makes is told to a list with LBS_NOTIFY (LB_SETCURSEL's is not).
void OpenDialog::SelectByPlayer(Control& list, int line) {
  ShowLine(list, line);
  if (list.selection == line) return;
  list.selection = line;
  if (list.style & LBS_NOTIFY) Command(list, LBN_SELCHANGE);
}

// The arrows, Home, End, Page Up and Page Down, as a list box takes them.
void OpenDialog::MoveSelection(Control& list, uint32_t virtualKey) {
  int count = static_cast<int>(list.lines.size());
  if (count == 0) return;
  int page = std::max(1, VisibleLines(list) - 1);
  int at = list.selection;
  int to = at;
  switch (virtualKey) {
    case VK_UP: to = at < 0 ? 0 : at - 1; break;
    case VK_LEFT: to = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_RIGHT: to = at + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_PRIOR: to = at < 0 ? 0 : at - page; break;
    case VK_NEXT: to = at < 0 ? 0 : at + page; break;
    default: return;
  }
  SelectByPlayer(list, std::clamp(to, 0, count - 1));
  Settle();
}

}  // namespace lockstep::platform::user32
