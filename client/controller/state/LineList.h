#pragma once
// The one owner model of the line objects. A line may sit in several lists at once (a plan's
// today list and its favourites share the object of a bound line) and in port-table entries;
// each holder keeps a strong reference, and the line is released, through deleteLater, when the
// last one lets go. The pages only borrow lines through the QObject* views, which stay in C++
// ownership so that QML's collector never deletes a line a list still holds.
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <algorithm>
#include <utility>
#include <vector>

#include "ProxyServerInfo.h"

using LinePtr = QSharedPointer<ProxyServerInfo>;

// A new line with the start values of its class, owned by the returned reference.
LinePtr makeLine();
// A new line with these values.
LinePtr makeLine(const ProxyServerValues& values);
// Takes a new parentless line into the owner model.
LinePtr adoptLine(ProxyServerInfo* line);

// While one lives, the lines this thread lets go of are deleted together, once control returns
// to the event loop: one deferred deletion instead of one posted event (and one wake-up of the
// event loop) per line. Set around a bulk release only, in the frame that releases, so that no
// line is deleted before its own deferred deletion would have been.
class LineReleaseBatch {
 public:
  LineReleaseBatch();
  ~LineReleaseBatch();
  LineReleaseBatch(const LineReleaseBatch&) = delete;
  LineReleaseBatch& operator=(const LineReleaseBatch&) = delete;

 private:
  bool outermost_;
};

// A typed, ordered list of shared lines. It holds lines only, so the orders over it stay strict
// weak orders. The references are held in one block (a QList would allocate each one apart, so
// that every rebuild of a list of 50,000 lines cost as many allocations and frees); putting a
// line first moves the others.
class LineList {
 public:
  using const_iterator = QVector<LinePtr>::const_iterator;

  int size() const { return lines_.size(); }
  bool isEmpty() const { return lines_.isEmpty(); }
  const LinePtr& at(int index) const { return lines_.at(index); }
  const LinePtr& first() const { return lines_.first(); }
  const_iterator begin() const { return lines_.cbegin(); }
  const_iterator end() const { return lines_.cend(); }

  void reserve(int count) { lines_.reserve(count); }
  void append(const LinePtr& line) { lines_.append(line); }
  LineList& operator<<(const LinePtr& line) {
    lines_.append(line);
    return *this;
  }
  void prepend(const LinePtr& line) { lines_.prepend(line); }
  // Puts the lines before the others, in their order.
  void prepend(const QVector<LinePtr>& lines) {
    QVector<LinePtr> joined;
    joined.reserve(lines.size() + lines_.size());
    joined << lines << lines_;
    lines_.swap(joined);
  }
  void insert(int index, const LinePtr& line) { lines_.insert(index, line); }
  void removeAt(int index) { lines_.removeAt(index); }
  LinePtr takeAt(int index) { return lines_.takeAt(index); }
  // Lets go of the lines the test picks, asked once per line in list order; the others keep
  // their order. The count of lines let go.
  template <class Test>
  int removeIf(Test picked) {
    const LineReleaseBatch released;
    // The list is copied only from the first line picked on: most passes over a list pick none.
    const int count = lines_.size();
    int first = 0;
    while (first < count && !picked(lines_.at(first))) ++first;
    if (first == count) return 0;
    QVector<LinePtr> kept;
    kept.reserve(count);
    for (int i = 0; i < first; ++i) kept.append(lines_.at(i));
    for (int i = first + 1; i < count; ++i)
      if (!picked(lines_.at(i))) kept.append(lines_.at(i));
    const int removed = count - kept.size();
    lines_.swap(kept);
    return removed;
  }
  // Lets go of every line; lines no other holder keeps are released.
  void clear() {
    const LineReleaseBatch released;
    lines_.clear();
  }

  // The position of the object, or -1.
  int indexOf(const QObject* line) const;
  // This list's reference to the object, or null when the list does not hold it.
  LinePtr find(const QObject* line) const;
  // The first line whose qIp equals ip exactly, or null.
  LinePtr firstWithIp(const QString& ip) const;

  // Sorts in place; the order must be strict. Equal lines come in no particular order.
  template <class Order>
  void sort(Order before) {
    std::sort(lines_.begin(), lines_.end(),
              [&before](const LinePtr& a, const LinePtr& b) { return before(*a, *b); });
  }

  // Sorts in place by a key read once per line (not twice per comparison); equal keys come in no
  // particular order.
  template <class KeyOf>
  void sortByKey(KeyOf keyOf) {
    using Key = decltype(keyOf(std::declval<const ProxyServerInfo&>()));
    std::vector<std::pair<Key, LinePtr>> keyed;
    keyed.reserve(std::size_t(lines_.size()));
    for (const LinePtr& line : qAsConst(lines_)) keyed.emplace_back(keyOf(*line), line);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    QVector<LinePtr> sorted;
    sorted.reserve(lines_.size());
    for (auto& [key, line] : keyed) sorted.append(std::move(line));
    lines_.swap(sorted);
  }

  // The lines as the pages take them: borrowed pointers, valid while a holder keeps them.
  QList<QObject*> view() const;

  // Whether both hold the one block of references (a copy neither has changed since).
  bool sharesStorageWith(const LineList& other) const { return lines_.isSharedWith(other.lines_); }

 private:
  QVector<LinePtr> lines_;
};
