/*
 * Keeps a process-wide pointer to the innermost live seam: each constructor saves the current one
 * and takes its place, and each destructor puts the saved one back, so seams have to die in
 * reverse order of creation. Show answers from the queue first, then from the responder, then with
 * the default button, and records every call.
 */
#include "framework/core/MessageBoxSeam.h"

#include "framework/core/MessageBox.h"

namespace {

qel::MessageBoxSeam*& Innermost() {
  static qel::MessageBoxSeam* seam = nullptr;
  return seam;
}

}  // namespace

qel::MessageBoxSeam::MessageBoxSeam() : m_previous(Innermost()) { Innermost() = this; }

qel::MessageBoxSeam::~MessageBoxSeam() { Innermost() = m_previous; }

qel::MessageBoxSeam* qel::MessageBoxSeam::Current() { return Innermost(); }

void qel::MessageBoxSeam::Answer(int id) { m_answers.push_back(id); }

void qel::MessageBoxSeam::Answer(std::initializer_list<int> ids) {
  m_answers.insert(m_answers.end(), ids.begin(), ids.end());
}

int qel::MessageBoxSeam::Show(HWND owner, const CString& text, const CString& caption, UINT type) {
  // scripted starts true, and only the default-button path clears it.
  Call call{owner, caption.ToStdString(), text.ToStdString(), type, 0, true};
  if (!m_answers.empty()) {
    call.answer = m_answers.front();
    m_answers.pop_front();
  } else if (m_responder) {
    call.answer = m_responder(call);
  } else {
    call.answer = MessageBoxDefaultAnswer(type);
    call.scripted = false;
  }
  m_calls.push_back(call);
  return call.answer;
}
