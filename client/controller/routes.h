#pragma once
// One row of the client's route table: the text a reply's URL part is searched for, the plain
// facts of the route and what the client does with its answer and with its failure.
#include <QString>

#include "controller/requestlogic.h"
#include "controller/state/ServiceAddresses.h"

class Controller;
class QJsonObject;

struct Route {
  // A bare route path, which matches on any host, or a full address on one host.
  const QString ServiceAddresses::*text;
  RouteFacts facts;
  // Null: the answer is dropped.
  void (*answer)(Controller& controller, QJsonObject& answer, const QString& tag);
  // Null: a failure is only logged (the count of a counted route is lowered all the same).
  void (*failure)(Controller& controller, const QString& tag);
};
