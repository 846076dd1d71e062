#pragma once

#include "platform/controls/MessageDlg.h"

#include <deque>
#include <vector>

// Answers message boxes in turn and keeps what each one asked; a box with
// no answer left closes with mrNone.
class ScriptedMessages {
public:
    explicit ScriptedMessages(std::deque<TModalResult> answers = {})
        : answers_(std::move(answers)), scope_([this](const TMessageDlgRequest& request) {
              asked.push_back(request);
              if (answers_.empty())
                  return TModalResult::mrNone;
              const TModalResult answer = answers_.front();
              answers_.pop_front();
              return answer;
          })
    {
    }

    std::vector<TMessageDlgRequest> asked;

private:
    std::deque<TModalResult> answers_;
    TMessageDlgHookScope scope_;
};
