#pragma once
// The texts that many lines of an answer carry alike (a country, a city, an ISP), held once per
// thread: the lines share one copy instead of each holding its own, which for an answer of
// 50,000 lines is tens of megabytes fewer to allocate, copy and free.
#include <QString>

// The copy this thread holds of a text equal to text (null and empty texts are given back as
// they are). Any thread may call it; each keeps its own few thousand texts at most.
QString sharedText(QString text);
