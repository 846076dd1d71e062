#pragma once

#include "platform/controls/MessageDlg.h"

#include <deque>
#include <vector>

// Answers the program's questions with the answers queued, in turn, then
// with `whenDone`; keeps every question asked.
class TQueuedAnswers {
public:
    explicit TQueuedAnswers(std::deque<TModalResult> answers = {}, TModalResult whenDone = TModalResult::mrNone)
        : Answers(std::move(answers)), scope_([this, whenDone](const TMessageDlgRequest& request) {
              Asked.push_back(request);
              if (Answers.empty())
                  return whenDone;
              const TModalResult answer = Answers.front();
              Answers.pop_front();
              return answer;
          })
    {
    }

    std::vector<TMessageDlgRequest> Asked;
    std::deque<TModalResult> Answers;

private:
    TMessageDlgHookScope scope_;
};
