#include "controller/state/LineView.h"

namespace {

constexpr int kLineRole = Qt::UserRole;

}  // namespace

LineView::LineView(LineList lines, QObject* parent) : QAbstractListModel(parent), lines_(std::move(lines)) {}

int LineView::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : lines_.size(); }

QVariant LineView::data(const QModelIndex& index, int role) const {
  if (role != kLineRole || index.parent().isValid() || index.row() < 0 || index.row() >= lines_.size())
    return {};
  return QVariant::fromValue<QObject*>(lines_.at(index.row()).data());
}

QHash<int, QByteArray> LineView::roleNames() const { return {{kLineRole, QByteArrayLiteral("modelData")}}; }
