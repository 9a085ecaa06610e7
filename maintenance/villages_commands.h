#pragma once

#include <QString>
#include <optional>

class Session;

// Registering and deregistering the villages by which loans are grouped. The village list is
// "pz.ini" in the data directory: one section per village, named by the village, whose key "yy"
// holds the name again.

namespace village_texts {
inline const QString RegisterTitle = QStringLiteral("请输入村名");
inline const QString RegisterPrompt = QStringLiteral(
    "注册村名是为了给贷户分组,比如我注册一个村名 青山 则只要地址中含有青山字样的贷户，都会归集到 "
    "青山 名下排列。");
inline const QString StillHasLoans = QStringLiteral("目前该村名下尚有用户,暂不能删除");
// Shown as Registered.arg(name).
inline const QString Registered = QStringLiteral("您输入的%1村名已录入");
} // namespace village_texts

// "&U.注册村名": asks for a village name and writes section name with yy = name, rewriting a
// village that is already there. Blanks around the name are dropped (the file keeps none).
// Returns the registered name; std::nullopt when the officer cancelled, typed nothing, or the
// file could not be written (then nothing is said). The caller adds the name at the end of the
// village tree, or rebuilds the tree.
std::optional<QString> registerVillage(Session& session);

enum class TreeNodeKind
{
    Village, // a top-level node of the village tree
    Loan,    // a loan listed under a village
};

// "注销村名" on a node of the village tree. A loan node, or a village that still has loans (a
// loan whose address contains the name, as the tree groups them), is refused with
// "目前该村名下尚有用户,暂不能删除". Otherwise the first section of "pz.ini" whose yy equals the
// name is removed; when no village is left, the file "sxk" goes too.
// Returns true when the node is to leave the tree (also when no section held the name); false
// when it was refused or "pz.ini" could not be rewritten. The caller then rebuilds the tree.
// Needs the ledger (it is reopened when a list displaced it).
bool unregisterVillage(Session& session, const QString& nodeText,
                       TreeNodeKind node = TreeNodeKind::Village);
