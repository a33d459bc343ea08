/*
 * Holds an id with two label texts, generated from one row list that the class expands for
 * properties, accessors, signals and fields, so the four stay in step.
 */
#pragma once
// One category of the feedback form.
#include <QString>

#include "DataClass.h"

#define ORV_SUGGESTION_TYPE(X) \
  X(int, qId, getId, setId, idChanged) \
  X(QString, qLangTr, getLangTr, setLangTr, langTrChanged) \
  X(QString, qLangEn, getLangEn, setLangEn, langEnChanged)

class SuggestionType : public QObject {
  Q_OBJECT
  ORV_SUGGESTION_TYPE(ORV_DATA_PROPERTY)

 public:
  explicit SuggestionType(QObject* parent = nullptr) : QObject(parent) {}
  ORV_SUGGESTION_TYPE(ORV_DATA_ACCESSORS)

 signals:
  ORV_SUGGESTION_TYPE(ORV_DATA_SIGNAL)

 private:
  ORV_SUGGESTION_TYPE(ORV_DATA_FIELD)
};
