#pragma once
// The translations between what the static-IP pages show (ISP type names, duration titles,
// region names) and the keys and codes the web interface speaks, over the plan tables that the
// price answers fill. Nothing here changes a table or sends anything.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// Display name (either language, or the Pricing page's "LOCAL MAINSTREAM ISP") to its key; any
// other text comes back unchanged.
QString ispTypeKey(const QString& name);
// Key to the display name of lang ("en" or "traditional"); otherwise the key unchanged.
QString ispTypeName(const QString& key, const QString& lang);
// The three display names of lang in table order; empty for another language.
QStringList ispTypeList(const QString& lang);

// Seconds of one of the fixed duration titles (case-sensitive); 0 for any other text.
int fixedDurationSeconds(const QString& title);
// Seconds of a duration title: a single-ISP package title, then a plan-country entry (both in
// days), then "<n>Day", then the fixed titles; 0 otherwise.
int ispDurationSeconds(const QString& dayType, const QList<QObject*>& ispPackages,
                       const QList<QObject*>& ispPlanCountries);
// The time type of the first package titled title; empty when none.
QString ispDurationKey(const QString& title, const QList<QObject*>& ispPackages);
// Days of a Pricing-page time-type word or a title, from the datacenter packages (seconds) and
// then the single-ISP packages (days); 0 when neither knows it.
int daysByTimeType(const QString& tt, const QList<QObject*>& dcPackages,
                   const QList<QObject*>& ispPackages);
// The package titles in list order.
QStringList packageNames(const QList<QObject*>& packages);
// Datacenter durations as shown in lang: upper-cased time types in English, titles in Chinese.
// Only packages whose upper-cased time type contains ser (case-insensitively) are kept.
QStringList dcDurationList(const QList<QObject*>& dcPackages, const QString& lang,
                           const QString& ser = QString());

// The region names in list order.
QStringList regionNames(const QList<QObject*>& regions);
QString regionCodeByName(const QList<QObject*>& regions, const QString& name);
QString regionNameByCode(const QList<QObject*>& regions, const QString& code);
// The first region list, in the order given, that has the code decides its name.
QString regionNameByCodeIn(const QList<const QList<QObject*>*>& regionLists, const QString& code);

// The discount price of the first price row with this package key and region code; 0.0 when none.
double unitPriceOf(const QList<QObject*>& prices, const QString& keyName, const QString& regionCode);

// The entries that contain ser case-insensitively, in order, duplicates kept; the empty text
// keeps every entry.
QStringList entriesContaining(const QStringList& entries, const QString& ser);
