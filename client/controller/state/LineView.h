#pragma once
// A list of lines as a page's list view shows it: a model of one role, "modelData", the line.
// A view asks a model only for the rows it draws, where a list handed to the pages as an array
// wraps every one of its lines for them first, which for a long list costs more than the search
// that made it. The model holds its lines, so a row never meets a released line; `length` reads
// as an array's does.
#include <QAbstractListModel>

#include "controller/state/LineList.h"

class LineView : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int length READ length CONSTANT)

 public:
  explicit LineView(LineList lines, QObject* parent = nullptr);

  int length() const { return lines_.size(); }
  const LineList& lines() const { return lines_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  const LineList lines_;
};
