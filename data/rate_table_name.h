#pragma once

#include <QString>

// The name by which a loan refers to a rate table (its `sjy`) and the rate-table editor captions
// a table: the last 7 GBK bytes of the file's name. For names of the default pattern, "利率表"
// and one digit, that is the whole name; a longer name loses its beginning ("个体利率表2" gives
// "利率表2").
//
// Only the file name counts, never the folders before it, so a short name does not pick up a
// piece of its folder ("D:/帐/表1" gives "表1", not "D:/帐/表1" cut to 7 bytes): the name is
// looked up as a file in the data directory, where a separator would name another place.
// A character that the 7-byte boundary would cut in half is left out, so the name may be
// shorter than 7 bytes but is always whole text. Both '/' and '\' separate folders.
QString rateTableName(const QString& path);
