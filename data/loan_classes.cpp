/*
 * Keeps the fixed lists of class texts and finds a text's position in one of them, so an index
 * from fourLevelIndex() belongs to the fourLevel() array and one from fiveLevelIndex() to
 * fiveLevel().
 */
#include "data/loan_classes.h"

namespace loanclasses {

namespace {

// N is deduced from the array, so one search serves both lists: 次级 gives 2 in the five-level list.
template <std::size_t N> int indexIn(const std::array<QString, N>& classes, const QString& text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (classes[i] == text)
            return int(i);
    }
    return -1;
}

} // namespace

const std::array<QString, 4>& fourLevel()
{
    static const std::array<QString, 4> classes = {QStringLiteral("正常"), QStringLiteral("逾期"),
                                                   QStringLiteral("呆滞"), QStringLiteral("呆账")};
    return classes;
}

const std::array<QString, 5>& fiveLevel()
{
    static const std::array<QString, 5> classes = {QStringLiteral("正常"), QStringLiteral("关注"),
                                                   QStringLiteral("次级"), QStringLiteral("可疑"),
                                                   QStringLiteral("损失")};
    return classes;
}

int fourLevelIndex(const QString& text)
{
    return indexIn(fourLevel(), text);
}

int fiveLevelIndex(const QString& text)
{
    return indexIn(fiveLevel(), text);
}

} // namespace loanclasses
