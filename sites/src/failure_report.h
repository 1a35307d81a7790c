#pragma once

// The lines a run appends when a site did not answer at all, so that a dead
// site is not mistaken for an empty list or an empty message.

#include <vector>

#include "sites/control_operations.h"
#include "sites/run_outcome.h"

namespace sms {

enum class RunKind { numbers, message };

// "连接失败", "请求超时", ...
Text failure_description(HttpFailure failure);

// "接口1：网站没有响应（连接失败），未能获取号码。\r\n" (or "…短信。")
Text no_answer_line(int interface_number, HttpFailure failure, RunKind kind);

// Interface 4's number run: the index pages that did not answer. page_count is
// how many pages were requested; when none answered and all failed alike the
// line is no_answer_line's.
Text unanswered_pages_line(int interface_number, const std::vector<UnansweredPage>& unanswered,
                           int page_count);

// Appends no_answer_line and returns the outcome that says so.
RunOutcome report_no_answer(ControlOperations& controls, int interface_number, HttpFailure failure,
                            RunKind kind);

}  // namespace sms
