// What assistive software reads of a view with a native control: a name
// and a role (push button, editable text), its state and place.

#ifndef KOVREL_FRAMEWORK_VIEWS_ACCESSIBLE_WIN_H_
#define KOVREL_FRAMEWORK_VIEWS_ACCESSIBLE_WIN_H_

#include <windows.h>

#include <functional>
#include <string>

namespace views {

class ViewCore;

struct AccessibleInfo {
  long role;  // ROLE_SYSTEM_*
  std::wstring name;
  std::wstring value;
  long state;  // STATE_SYSTEM_*
  std::wstring default_action;
};

// Answers WM_GETOBJECT for |hwnd|'s client object from |describe|, which
// is asked afresh on every question; |press| runs the default action.
// Returns 0 when |object_id| is not the client object.
LRESULT AnswerGetObject(HWND hwnd,
                        WPARAM flags,
                        LPARAM object_id,
                        std::function<AccessibleInfo()> describe,
                        std::function<void()> press);

// What every view's control says of itself: |role|; the name the
// application gave (|given_name|) or else |fallback_name|; focusable, and
// unavailable while the view or a parent is disabled.
AccessibleInfo DescribeView(const ViewCore& view,
                            long role,
                            const std::wstring& given_name,
                            const std::wstring& fallback_name);

// AnswerGetObject for the control of |view|, which stays alive while a
// client holds the object (the client may ask long after the view went).
LRESULT AnswerViewGetObject(ViewCore* view,
                            HWND hwnd,
                            WPARAM flags,
                            LPARAM object_id,
                            std::function<AccessibleInfo()> describe,
                            std::function<void()> press);

}  // namespace views

#endif  // KOVREL_FRAMEWORK_VIEWS_ACCESSIBLE_WIN_H_
