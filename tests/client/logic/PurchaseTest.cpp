// Purchase orders, their payment addresses and basket money.
#include <QTest>

#include "TestMain.h"
#include "controller/logic/purchase.h"

// QTest::addColumn and QFETCH handle a column's type through Qt's meta-type system, so the list of
// rows is declared there for the money test to use it as a column.
Q_DECLARE_METATYPE(QList<BasketRow>)

class PurchaseTest : public QObject {
  Q_OBJECT

 private slots:
  // The expected texts are compared byte for byte, with the keys in alphabetical order: ispType
  // stands before staticSelectList, and the list before time, total and totalPrice. The first
  // three arguments of orderText become time, total and totalPrice.
  void orders_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("datacenter") << orderText(7, 2, 7.9, {{"A", 2, 3.95}}, "dataCenterList")
                                << QByteArray("{\"dataCenterList\":[{\"country_code\":\"A\",\"input_num\":2}],"
                                              "\"time\":7,\"total\":2,\"totalPrice\":7.9}");
    // The true flag adds ispType even when no type is passed, as an empty text, and an empty
    // basket still writes its list as [].
    QTest::newRow("empty isp basket, no type")
        << orderText(30, 0, 0, {}, "staticSelectList", true)
        << QByteArray("{\"ispType\":\"\",\"staticSelectList\":[],\"time\":30,\"total\":0,\"totalPrice\":0}");
    // In binary floating point 3 * 2.01 falls just short of 6.03, so without rounding the text
    // could show a long tail of digits instead of 9.03.
    QTest::newRow("isp rows in basket order, total rounded")
        << orderText(7, 5, 3 * 2.01 + 2 * 1.5, {{"US", 3, 2.01}, {"DE", 2, 1.5}}, "staticSelectList", true,
                     "double_isp")
        << QByteArray("{\"ispType\":\"double_isp\",\"staticSelectList\":[{\"country_code\":\"US\",\"input_num\":3},"
                      "{\"country_code\":\"DE\",\"input_num\":2}],\"time\":7,\"total\":5,\"totalPrice\":9.03}");
    // A quote inside a country code is escaped, and a price without a fraction loses its decimal
    // point: 10.0 is written as 10.
    QTest::newRow("whole price") << orderText(7, 1, 10.0, {{"A\"", 1, 10}}, "dataCenterList")
                                 << QByteArray("{\"dataCenterList\":[{\"country_code\":\"A\\\"\",\"input_num\":1}],"
                                               "\"time\":7,\"total\":1,\"totalPrice\":10}");
  }
  void orders() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(text, expected);
  }

  void addresses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("search");
    QTest::newRow("package") << QByteArray("package=ips&id=12") << "cGFja2FnZT1pcHMmaWQ9MTI=";
    // 0xfb 0xff gives "+/" in plain Base64 and needs one "=".
    QTest::newRow("url alphabet, padding kept") << QByteArray("\xfb\xff", 2) << "-_8=";
    QTest::newRow("datacenter order")
        << QByteArray("{\"dataCenterList\":[{\"country_code\":\"A\",\"input_num\":2}],\"time\":7,\"total\":2,\"totalPrice\":7.9}")
        << "eyJkYXRhQ2VudGVyTGlzdCI6W3siY291bnRyeV9jb2RlIjoiQSIsImlucHV0X251bSI6Mn1dLCJ0aW1lIjo3LCJ0b3RhbCI6Miwi"
           "dG90YWxQcmljZSI6Ny45fQ==";
  }
  void addresses() {
    QFETCH(QByteArray, text);
    QFETCH(QString, search);
    QCOMPARE(paymentAddress("https://www.example.test/payment", text),
             "https://www.example.test/payment/?client_type=10&search=" + search);
  }

  void money_data() {
    QTest::addColumn<QList<BasketRow>>("rows");
    QTest::addColumn<qint64>("thousandths");
    QTest::addColumn<double>("shown");
    QTest::newRow("3 x 2.01") << QList<BasketRow>{{"A", 3, 2.01}} << qint64(6030) << 6.03;
    QTest::newRow("7 x 2.01") << QList<BasketRow>{{"A", 7, 2.01}} << qint64(14070) << 14.07;
    // Each unit price is taken to thousandths before it is multiplied: 3 * 2010 + 1 * 100 + 2 *
    // 3333 = 12796. Rounding the finished sum 12.7966 would give 12797.
    QTest::newRow("mixed rows") << QList<BasketRow>{{"A", 3, 2.01}, {"B", 1, 0.1}, {"C", 2, 3.3333}}
                                << qint64(12796) << 12.796;
    QTest::newRow("empty") << QList<BasketRow>{} << qint64(0) << 0.0;
    QTest::newRow("ten") << QList<BasketRow>{{"A", 10, 1.0}} << qint64(10000) << 10.0;
  }
  void money() {
    QFETCH(QList<BasketRow>, rows);
    QFETCH(qint64, thousandths);
    QFETCH(double, shown);
    QCOMPARE(basketThousandths(rows), thousandths);
    QCOMPARE(double(thousandths) / 1000.0, shown);
    QCOMPARE(roundedToThousandths(3 * 2.01), 6.03);
  }

  // The first page handed to rechargePageFor is the fallback; unlimit, ISP and DC pick the second,
  // third and fourth. The match is case-sensitive, so "isp" gets the fallback just as an empty
  // plan type does.
  void rechargePages_data() {
    QTest::addColumn<QString>("planType");
    QTest::addColumn<QString>("page");
    QTest::newRow("unlimit") << "unlimit" << "u";
    QTest::newRow("ISP") << "ISP" << "i";
    QTest::newRow("DC") << "DC" << "d";
    QTest::newRow("lower isp") << "isp" << "s";
    QTest::newRow("empty") << "" << "s";
  }
  void rechargePages() {
    QFETCH(QString, planType);
    QFETCH(QString, page);
    QCOMPARE(rechargePageFor(planType, {"s", "u", "i", "d"}), page);
  }
};

ORV_QTEST_MAIN(PurchaseTest)
#include "PurchaseTest.moc"
