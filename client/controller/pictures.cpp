// The service's advertisement pictures: their list, their downloads into the user's cache folder
// and the lookups of the two carousels.
#include <QDebug>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include "controller/Controller.h"
#include "controller/helpers.h"
#include "controller/logic/accountlogic.h"
#include "controller/logic/listfiles.h"
#include "controller/logic/wholefile.h"
#include "controller/replysize.h"

// Two handlers fill the same list, pictures.clientSourceImgList: one from the service's coded
// answer, one from a plain file with an array for each kind. downloadClientSourceImgs then fetches
// the listed pictures one after another, and downURL2Picture marks the entries whose file reached
// the disk. The lookups read those marks, so they have something to show after the list is filled
// and the downloads are done. getclientSourceImgDownSuccList also sorts the shared list in place,
// which changes what an index means to the two searches.
void Controller::getWebClientSourceImgV2() {
  syncHttpPost(addresses.webDomain + addresses.fileListRoute,
               new QHttpMultiPart(QHttpMultiPart::FormDataType), QString());
}

void Controller::getWebClientSourceImg() { syncHttpGet(addresses.clientSourceImgUrl, QUrlQuery()); }

void Controller::dealGetClientSourceImgV2(QJsonObject& answer) {
  qDebug() << "dealGetClientSourceImgV2 json:" << answer;
  // The code is checked before the list is cleared, so a refused answer leaves the earlier
  // pictures in place.
  if (!codeIs(answer, 0)) {
    qDebug() << "dealGetClientSourceImg err";
    return;
  }
  pictures.clientSourceImgList.clear();
  for (const QJsonValue& value : answer.value(QStringLiteral("ret_data")).toArray()) {
    const QJsonObject element = value.toObject();
    ClientSourceImg picture;
    picture.picName = jsonText(element.value(QStringLiteral("pic_name")));
    picture.picLink = jsonText(element.value(QStringLiteral("pic_link")));
    picture.picType = jsonInt32(element.value(QStringLiteral("pic_type")));
    picture.weight = jsonInt32(element.value(QStringLiteral("weight")));
    pictures.clientSourceImgList.append(picture);
  }
}

// No result code is checked here and the list is cleared first: an answer with neither array
// leaves it empty.
void Controller::dealGetClientSourceImg(QJsonObject& answer) {
  pictures.clientSourceImgList.clear();
  qDebug() << "dealGetClientSourceImg json:" << answer;
  // The file carries no kind: its "AD" pictures go to the start-up overlay, its "PIC" ones to
  // the side panel, each in file order.
  const struct {
    const char* key;
    int kind;
  } groups[] = {{"AD", 1}, {"PIC", 2}};
  for (const auto& group : groups) {
    // Weights restart for each kind. Two AD pictures and one PIC get 0, 1 and 0; the later sort by
    // weight mixes the kinds but keeps the file order within each.
    int weight = 0;
    for (const QJsonValue& value : answer.value(QLatin1String(group.key)).toArray()) {
      const QJsonObject element = value.toObject();
      ClientSourceImg picture;
      picture.picName = jsonText(element.value(QStringLiteral("name")));
      picture.picLink = jsonText(element.value(QStringLiteral("url")));
      picture.picType = group.kind;
      picture.weight = weight++;
      pictures.clientSourceImgList.append(picture);
    }
  }
}

void Controller::downloadClientSourceImgs() {
  // A copy is walked because each download runs an event loop, in which an answer may replace the
  // shared list.
  const QList<ClientSourceImg> listed = pictures.clientSourceImgList;
  for (const ClientSourceImg& picture : listed) {
    if (!isPlainFileName(picture.picName)) {
      qDebug() << "downURL2Picture refuses the name" << picture.picName;
      continue;
    }
    // Only the address is encoded: "a b.png" is asked for as "a%20b.png" but stored under its
    // plain name.
    downURL2Picture(addresses.clientSourceUrl + QLatin1Char('/') +
                        QString::fromLatin1(QUrl::toPercentEncoding(picture.picName)),
                    picture.picName);
  }
}

// Returns when the download has ended, waiting in a local event loop. The file is written only
// from a reply that did not fail, and only then are entries marked.
void Controller::downURL2Picture(const QString& url, const QString& name) {
  if (pictures.pictureFolder.isEmpty())
    pictures.pictureFolder =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Img");
  const QString path = pictures.pictureFolder + QLatin1Char('/') + name;
  if (!isPlainFileName(name)) {
    qDebug() << "downURL2Picture file<" << name << ">open err!";
    return;
  }
  qDebug() << "downURL2Picture write<" << url << ">to file<" << path << "> begin";
  QNetworkReply* reply = requests.asyncNetworkManager->get(newRequest(QUrl(url)));
  limitReplySize(reply, pictures.downloadLimitBytes);
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  // The abort makes the reply emit finished, so a timeout leaves the loop the same way as a normal
  // end.
  connect(&bound, &QTimer::timeout, reply, &QNetworkReply::abort);
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  bound.start(pictures.downloadTimeoutMs);
  // A reply that has already finished would not signal again, and the loop would wait without end.
  // Clicks and keys are held back meanwhile, but timers and network events still run.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  const bool failed = replyFailed(reply);
  const QByteArray body = failed ? QByteArray() : reply->readAll();
  if (failed) qDebug() << "downURL2Picture network err:" << reply->error() << "too large:" << replyCutOff(reply);
  disconnect(reply, nullptr, nullptr, nullptr);
  reply->deleteLater();
  if (failed) return;
  QString error;
  if (!ensureDirExists(pictures.pictureFolder) || !writeWholeFile(path, body, &error)) {
    qDebug() << "downURL2Picture file<" << path << ">open err!" << error;
    return;
  }
  qDebug() << "downURL2Picture write<" << url << ">to file<" << path << "> success";
  // Entries are found again by name, since the list may have changed during the wait. Duplicates
  // of the name are all marked; with no match the file just stays on disk.
  for (ClientSourceImg& picture : pictures.clientSourceImgList) {
    if (picture.picName != name) continue;
    picture.downloaded = 1;
    picture.localPath = path;
  }
}

QStringList Controller::getclientSourceImgDownSuccList(int typeImg) {
  std::stable_sort(pictures.clientSourceImgList.begin(), pictures.clientSourceImgList.end(),
                   [](const ClientSourceImg& a, const ClientSourceImg& b) {
                     return a.weight < b.weight;
                   });
  QStringList paths;
  for (const ClientSourceImg& picture : qAsConst(pictures.clientSourceImgList)) {
    if (picture.picType != typeImg) continue;
    if (picture.downloaded == 1)
      paths << picture.localPath;
    else
      qDebug() << "fileName:" << picture.picName << "download fail!";
  }
  qDebug() << "pic list:" << paths;
  return paths;
}

// The index counts the whole list in its present order, both kinds and failed downloads included.
QString Controller::searchClientSourceImgUrl(int index) const {
  if (index < 0 || index >= pictures.clientSourceImgList.size()) return QString();
  return pictures.clientSourceImgList[index].picLink;
}

// The index counts places in shown, which holds positions in the full list. With shown = {0, 3},
// index 1 gives the link of entry 3 and index 2 the empty text.
QString Controller::searchClientSourceImgUrl(int typeImg, int index) const {
  const QList<int> shown = downloadedPicturesOfKind(pictures.clientSourceImgList, typeImg);
  if (index < 0 || index >= shown.size()) return QString();
  return pictures.clientSourceImgList[shown[index]].picLink;
}
