#pragma once
// The window program's answers to the data layer's questions (see core/db/sessionhandlers.h): the
// database file asked for, a failed start offered 重试 or ended with the connection settings cleared,
// a lost connection offered 重试 or 退出. All through the prompt service.
namespace qv {
void installSessionAnswers();
}  // namespace qv
