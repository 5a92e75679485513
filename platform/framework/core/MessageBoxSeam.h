#pragma once
// The seam through which tests answer message boxes without a window. While a seam lives,
// every MessageBoxW and AfxMessageBox is recorded here and answered from its queue of
// scripted answers (or by a responder); a box with nothing scripted gets its default button.
// Seams nest: the innermost one answers.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/String.h"
#include "framework/core/WinUser.h"

namespace qel {

class MessageBoxSeam {
 public:
  struct Call {
    HWND owner;
    std::u16string caption;
    std::u16string text;
    UINT type;        // the MB_* flags as given
    int answer;       // what the caller received
    bool scripted;    // false when the default button answered
  };
  using Responder = std::function<int(const Call& call)>;

  MessageBoxSeam();
  ~MessageBoxSeam();
  MessageBoxSeam(const MessageBoxSeam&) = delete;
  MessageBoxSeam& operator=(const MessageBoxSeam&) = delete;

  // Queues answers, used in order by the next boxes.
  void Answer(int id);
  void Answer(std::initializer_list<int> ids);
  // Answers every box that finds the queue empty (it may look at the caller's state).
  void SetResponder(Responder responder) { m_responder = std::move(responder); }

  const std::vector<Call>& Calls() const { return m_calls; }
  std::size_t PendingAnswers() const { return m_answers.size(); }

  static MessageBoxSeam* Current();
  int Show(HWND owner, const CString& text, const CString& caption, UINT type);

 private:
  std::deque<int> m_answers;
  Responder m_responder;
  std::vector<Call> m_calls;
  MessageBoxSeam* m_previous;
};

}  // namespace qel
