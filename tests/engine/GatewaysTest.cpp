// Which gateway address and port a call or a connection goes to, and the service's result texts.
#include <gtest/gtest.h>

#include "Proxy/Gateways.h"
#include "lib/Printer.h"
#include "lib/utils/MDCode.h"

namespace {

using orv::proxy::CallPlan;
using orv::proxy::Gateways;

// Each gateway has a different host, so an expected address shows which entry was picked.
const Gateways kGateways{"gw:6000", "us:6000", "sg:6000", "de:6000", "unl:6002"};

TEST(Gateways, RpcAddressByPlanAndRegion) {
  struct Row {
    const char* region;
    bool unlimited;
    bool flow;
    const char* address;
  };
  // The unlimited plan wins over both region and flow. HK goes to the SG gateway for flow calls
  // only and otherwise uses the general one, as do JP, FR and an empty region. Port 6000 turns
  // into 6100 for plain calls and 6104 for flow calls.
  const Row rows[] = {
      {"SG", false, false, "sg:6100"}, {"DE", false, false, "de:6100"}, {"US", false, false, "us:6100"},
      {"HK", false, false, "gw:6100"}, {"JP", false, false, "gw:6100"}, {"", false, false, "gw:6100"},
      {"SG", false, true, "sg:6104"},  {"HK", false, true, "sg:6104"},  {"DE", false, true, "de:6104"},
      {"US", false, true, "us:6104"},  {"FR", false, true, "gw:6104"},  {"SG", true, true, "unl:6102"},
      {"", true, false, "unl:6102"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(orv::proxy::selectAddress(kGateways, CallPlan{"SessionAuth", r.region, r.unlimited, r.flow}), r.address)
        << r.region << " unlimited=" << r.unlimited << " flow=" << r.flow;
}

TEST(Gateways, DerivedPortsReplaceOnlyTheFirstDataPort) {
  // In debug mode every gateway is the test address; its port is replaced only when it is 6000.
  EXPECT_EQ(orv::proxy::selectAddress(Gateways{"127.0.0.5:6000", "", "", "", ""}, CallPlan{"SessionAuth", "XX"}), "127.0.0.5:6100");
  EXPECT_EQ(orv::proxy::selectAddress(Gateways{"127.0.0.5:7000", "", "", "", ""}, CallPlan{"SessionAuth", "XX"}), "127.0.0.5:7000");
  // The first match is replaced wherever it stands, even inside the host name, and the real port
  // is then left alone.
  EXPECT_EQ(orv::proxy::replaceFirst("h6000:6000", "6000", "6100"), "h6100:6000");

  // Flow data uses port 6004 on a regional gateway, with HK again sharing SG's. A region without
  // one keeps the general address with its port unchanged.
  EXPECT_EQ(orv::proxy::flowDataAddress(kGateways, "HK"), "sg:6004");
  EXPECT_EQ(orv::proxy::flowDataAddress(kGateways, "DE"), "de:6004");
  EXPECT_EQ(orv::proxy::flowDataAddress(kGateways, "JP"), "gw:6000");
  EXPECT_EQ(orv::proxy::regionGateway(kGateways, "US"), "us:6000");
  EXPECT_EQ(orv::proxy::regionGateway(kGateways, "HK"), "gw:6000");
}

TEST(Gateways, TrafficPlanKeyDeciphersWithTheExitIp) {
  // The exit IP is the cipher key, so a plan key counts only together with the address it was made
  // for. The right address with another text inside fails as well, and so does an empty key.
  const std::string key = orv::utils::MdEncode("orvflow", "9.8.7.6");
  orv::lib::Printer out;
  EXPECT_TRUE(orv::proxy::isFlowPlanKey(key, "9.8.7.6", out));
  EXPECT_FALSE(orv::proxy::isFlowPlanKey(key, "9.8.7.5", out));
  EXPECT_FALSE(orv::proxy::isFlowPlanKey(orv::utils::MdEncode("orvs5", "9.8.7.6"), "9.8.7.6", out));
  EXPECT_FALSE(orv::proxy::isFlowPlanKey("", "9.8.7.6", out));
}

TEST(Gateways, ResultTextsKeepTheServiceSpelling) {
  // A code outside the table is put into the text itself, so 7 gives "wrong code:7". Status and
  // message are the same text for each row.
  const std::pair<std::int64_t, const char*> table[] = {
      {1, "success"},           {0, "auth resquest err"},        {-1, "loss param"},
      {-2, "not find this user"}, {-3, "no S5 ip to use"},       {-4, "auth-password error"},
      {-5, "Deduction error"},  {-10, "auth-plankeyCheck error"}, {-11, "no plankey"},
      {-20, "auth--get unlimitinfo error"}, {-21, "no plankey"}, {7, "wrong code:7"},
      {-999, "wrong code:-999"},
  };
  for (const auto& [code, text] : table) {
    const auto [status, message] = orv::proxy::returnResError(code);
    EXPECT_EQ(status, text) << code;
    EXPECT_EQ(message, text) << code;
  }
}

TEST(Gateways, TrimAllRemovesBlanksAndHyphens) {
  // Blanks and hyphens go from the middle of the text too, not just from its ends.
  EXPECT_EQ(orv::proxy::TrimAll(" New-York\t\r\nCity "), "NewYorkCity");
  EXPECT_EQ(orv::proxy::TrimAll("Berlin"), "Berlin");
}

}  // namespace
