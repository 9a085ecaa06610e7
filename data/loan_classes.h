#pragma once

#include <QString>
#include <array>

// The two classifications a loan carries: the four-level class by term (旧类) and the five-level
// class by risk (类), in the order every summary and chart lists them.
namespace loanclasses {

// "正常", "逾期", "呆滞", "呆账".
const std::array<QString, 4>& fourLevel();
// "正常", "关注", "次级", "可疑", "损失".
const std::array<QString, 5>& fiveLevel();

// The position of a class text in its list, matched exactly; -1 for any other text (an empty
// class among them).
int fourLevelIndex(const QString& text);
int fiveLevelIndex(const QString& text);

} // namespace loanclasses
