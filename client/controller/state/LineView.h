#pragma once
// A list of lines as a page's list view shows it: a model of one role, "modelData", the line.
// A view asks a model only for the rows it draws, where a list handed to the pages as an array
// wraps every one of its lines for them first, which for a long list costs more than the search
// that made it. The model holds its lines, so a row never meets a released line; `length` reads
// as an array's does.
//
// The rows are the lines' objects, apart from the references that keep them: the list the view
// was made of (mostly the very storage of a list the controller goes on changing) and the lines
// taken out of that list since. Taking one line out of a list of 50,000 whose storage a view
// shares would otherwise copy every reference, and the view would let go of each one again when
// it goes: instead the view lets go of the storage for the change and holds the changed list and
// the lines taken out after it.
#include <QAbstractListModel>
#include <QVector>

#include "controller/state/LineList.h"

class LineView : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int length READ length CONSTANT)

 public:
  explicit LineView(LineList lines, QObject* parent = nullptr);
  // The same, taking the rows of the view before when it shows this very list as it is: a list
  // handed again unchanged is not gone through again.
  LineView(LineList lines, const LineView* before, QObject* parent);

  int length() const { return rows_.size(); }
  // The rows' lines, in order.
  QList<QObject*> view() const;

  // Before a change of the list that may take lines out of it: when the view holds the list's
  // own storage it lets go of it, so that the change copies no reference, and says so. Until
  // holdAgain the list and the lines the change takes out are what keep the rows' lines.
  bool letGoOf(const LineList& list);
  // After the change: holds the list as it is now and the lines the change took out of it.
  void holdAgain(const LineList& list, const QVector<LinePtr>& takenOut);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QVector<QObject*> rows_;
  LineList held_;
  QVector<LinePtr> taken_;
  // The rows are the held list's, line for line: the view has not let go of it.
  bool rowsAreHeld_ = true;
};
