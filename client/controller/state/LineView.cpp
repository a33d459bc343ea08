/*
 * Rows are raw pointers filled once in the constructor and never changed, so no model signals are
 * needed; held_ and taken_ only keep those objects alive. When letGoOf returns true, the caller
 * must follow its change with holdAgain.
 */
#include "controller/state/LineView.h"

namespace {

constexpr int kLineRole = Qt::UserRole;

}  // namespace

LineView::LineView(LineList lines, QObject* parent) : LineView(std::move(lines), nullptr, parent) {}

LineView::LineView(LineList lines, const LineView* before, QObject* parent)
    : QAbstractListModel(parent), held_(std::move(lines)) {
  // After holdAgain, held_ may share storage with the new list while rows_ still shows lines since
  // removed, so shared storage alone does not prove that the rows match.
  if (before != nullptr && before->rowsAreHeld_ && before->held_.sharesStorageWith(held_)) {
    rows_ = before->rows_;
    return;
  }
  // The objects only: one pass over the block of references, none of them counted again.
  rows_.reserve(held_.size());
  for (const LinePtr& line : held_) rows_.append(line.data());
}

QList<QObject*> LineView::view() const { return rows_.toList(); }

bool LineView::letGoOf(const LineList& list) {
  if (!held_.sharesStorageWith(list)) return false;
  held_ = LineList();
  rowsAreHeld_ = false;
  return true;
}

void LineView::holdAgain(const LineList& list, const QVector<LinePtr>& takenOut) {
  held_ = list;
  // Appended, not replaced: rows_ may still point at lines taken out by earlier changes.
  taken_ << takenOut;
}

int LineView::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.size(); }

QVariant LineView::data(const QModelIndex& index, int role) const {
  if (role != kLineRole || index.parent().isValid() || index.row() < 0 || index.row() >= rows_.size())
    return {};
  return QVariant::fromValue(rows_.at(index.row()));
}

QHash<int, QByteArray> LineView::roleNames() const { return {{kLineRole, QByteArrayLiteral("modelData")}}; }
