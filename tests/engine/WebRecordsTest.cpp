// The web interface's answers as the batch bind, the today list and the region refresh read them,
// and the rows and the UDP report made of them.
#include <gtest/gtest.h>

#include "Proxy/WebRecords.h"

namespace {

using namespace orv::proxy;

// One answer holds both kinds of oddity: the element 3 is dropped, while the object beside it
// stays a line although its port is the text "7" and it carries an unknown key, extra. Only the
// port is lost, not the line.
TEST(LineList, DecodesLinesAndRefusesWhatIsNoAnswer) {
  auto d = decodeLineList(R"({"code":0,"msg":"m","data":[{"ip":"1.1.1.1","sn":"x","port":"7","extra":1},3]})");
  ASSERT_TRUE(d.value);
  EXPECT_EQ(d.value->code, 0);
  ASSERT_EQ(d.value->data.size(), 1u);  // a non-object element is no line
  EXPECT_EQ(d.value->data[0].ip, "1.1.1.1");
  EXPECT_EQ(d.value->data[0].port, 0);  // a key of the wrong type keeps its zero value

  // Each text fails one stage further on: nothing to read, not JSON, JSON but an array, and an
  // object whose code is the text "0". The messages are compared whole, so rewording one means
  // changing it here too.
  const std::pair<const char*, const char*> failures[] = {
      {"", "unexpected end of JSON input"},
      {"<html>", "invalid JSON in the answer"},
      {"[1]", "the answer is no JSON object"},
      {R"({"code":"0"})", "the answer's code is no integer"},
  };
  for (auto [text, error] : failures) {
    auto f = decodeLineList(text);
    EXPECT_FALSE(f.value) << text;
    EXPECT_EQ(f.error, error) << text;
  }
}

// Seven entries go in and two come out. A port may be a number or a text of digits, so "6000" and
// 6001 pass; an empty ip, port 0, 65536 (one past the largest port), "60x" and true each drop
// their entry without failing the answer.
TEST(RegionList, TakesDataInAnyCaseAndOnlyUsableGateways) {
  auto d = decodeRegionList(R"({"code":1,"DaTa":[
      {"ip":"a","port":"6000","continents":"US"}, {"ip":"b","port":6001,"continents":"DE"},
      {"ip":"","port":"6000","continents":"SG"}, {"ip":"c","port":"0","continents":"SG"},
      {"ip":"d","port":"65536","continents":"SG"}, {"ip":"e","port":"60x","continents":"SG"},
      {"ip":"f","port":true,"continents":"SG"}]})");
  ASSERT_TRUE(d.value);
  EXPECT_EQ(d.value->code, 1);
  ASSERT_EQ(d.value->gateways.size(), 2u);
  EXPECT_EQ(d.value->gateways[0].port, 6000);
  EXPECT_EQ(d.value->gateways[1].ip, "b");
  EXPECT_EQ(d.value->gateways[1].port, 6001);
}

TEST(TodayList, CountAndPagesKeepWhatDecodes) {
  auto c = decodeTodayCount(R"({"code":1,"msg":"","ret_data":501})");
  ASSERT_TRUE(c.value);
  EXPECT_EQ(c.value->count, 501);
  EXPECT_FALSE(decodeTodayCount("oops").value);

  // The text "late" leaves bind_time at 0, yet is_unlimit of the same row is still read: a bad
  // value costs its own field, not the row.
  auto page = decodeTodayPage(R"({"code":1,"ret_data":[{"ip":"1.2.3.4","bind_time":"late","is_unlimit":true},
                                                      {"ip":"5.6.7.8","bind_time":9}]})");
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].bind_time, 0);
  EXPECT_TRUE(page[0].is_unlimit);
  EXPECT_EQ(page[1].bind_time, 9);
  // A page has no error to report; broken JSON gives an empty list, the same as a page without
  // rows.
  EXPECT_TRUE(decodeTodayPage("{").empty());
}

TEST(LineListLog, LeavesOutSerialsAndServers) {
  const std::string shown = loggableLineList(R"({"code":0,"data":[{"ip":"1.1.1.1","sn":"SECRET1","server":"SECRET2"}]})");
  EXPECT_EQ(shown.find("SECRET"), std::string::npos);
  EXPECT_NE(shown.find("1.1.1.1"), std::string::npos);
  // Text that does not parse must not be echoed either, since nothing in it can be picked out and
  // left out.
  EXPECT_EQ(loggableLineList("SECRET in no JSON").find("SECRET"), std::string::npos);
}

TEST(BatchReport, CountsAndDataOrNull) {
  IpInfo line;
  line.ip = "9.9.9.9";
  line.port = 45000;
  // The report is compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(batchReport(1, {line}),
            R"({"code":0,"msg":"The API extracted 1 IPs, 1 IPs successfully, and 0 IPs failed.","data":[{"ip":"9.9.9.9",)"
            R"("country":"","city":"","isp":"","sn":"","server":"","postal":"","continent":"","state":"",)"
            R"("server_region":"","port":45000}]})");
  // Failures are the number asked for less the lines given: 2 - 0 = 2. Without lines, data is null
  // and not an empty array, and the message gains a second sentence.
  EXPECT_EQ(batchReport(2, {}),
            R"({"code":0,"msg":"The API extracted 2 IPs, 0 IPs successfully, and 2 IPs failed.)"
            R"(Binding failed IP has been returned, please check the balance.","data":null})");
}

TEST(BindRows, TextAndJsonForms) {
  Session s;
  s.Port = 45001;
  s.BindStatus = "success";
  s.ClientIp = "9.9.9.9";
  s.Country = "US";
  s.City = "Dallas";
  // Columns are parted by exactly three blanks and the line ends in a carriage return and line
  // feed.
  EXPECT_EQ(bindLine("10.0.0.2", s), "10.0.0.2:45001   success   9.9.9.9   US--Dallas\r\n");
  EXPECT_EQ(bindAuthInfo("10.0.0.2", s).dump(),
            R"({"local_ip":"10.0.0.2","port":45001,"enable":"success","proxy_ip":"9.9.9.9","country":"US","city":"Dallas"})");
}

}  // namespace
