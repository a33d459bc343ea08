<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>AccountHeader</name>
    <message>
        <source>Log In</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>註冊</translation>
    </message>
    <message>
        <source>E-mail:</source>
        <translation>電子郵件:</translation>
    </message>
    <message>
        <source>SOCKS5 Residential</source>
        <translation>SOCKS5 住宅</translation>
    </message>
    <message>
        <source>Still Have</source>
        <translation>剩餘</translation>
    </message>
    <message>
        <source>S5 Unlimited Residential</source>
        <translation>S5 不限量住宅</translation>
    </message>
    <message>
        <source>Expiration Time</source>
        <translation>到期時間</translation>
    </message>
    <message>
        <source>ISP </source>
        <translation>ISP </translation>
    </message>
    <message>
        <source>DC Proxies</source>
        <translation>機房代理</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>IPs</source>
        <translation>個 IP</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>You haven&apos;t topped up</source>
        <translation>您尚未儲值</translation>
    </message>
    <message>
        <source>Recharge</source>
        <translation>儲值</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>登出</translation>
    </message>
    <message>
        <source>login fail:</source>
        <translation>登入失敗:</translation>
    </message>
    <message>
        <source>log out fail:</source>
        <translation>登出失敗:</translation>
    </message>
    <message>
        <source>login timeout,please retry login</source>
        <translation>登入逾時,請重新登入</translation>
    </message>
    <message>
        <source>get user ip nums fail:</source>
        <translation>取得 IP 數量失敗:</translation>
    </message>
    <message>
        <source>get user expire time fail:</source>
        <translation>取得到期時間失敗:</translation>
    </message>
    <message>
        <source>get user flow fail:</source>
        <translation>取得流量失敗:</translation>
    </message>
</context>
<context>
    <name>AllowListPage</name>
    <message>
        <source>Please check ip first!</source>
        <translation>請先檢測IP!</translation>
    </message>
    <message>
        <source>Adding whitelisted IPs was successful!</source>
        <translation>新增白名單IP成功!</translation>
    </message>
    <message>
        <source>Deleting whitelisted IPs was successful!</source>
        <translation>刪除白名單IP成功!</translation>
    </message>
    <message>
        <source>remark WhiteIPList Success!</source>
        <translation>白名單備註成功!</translation>
    </message>
    <message>
        <source>Add IP :</source>
        <translation>新增IP :</translation>
    </message>
    <message>
        <source>enter ip to add ip allowlist</source>
        <translation>輸入IP以加入IP白名單</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <source>Allowlist IP</source>
        <translation>白名單IP</translation>
    </message>
    <message>
        <source>Add time</source>
        <translation>新增時間</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>備註</translation>
    </message>
    <message>
        <source>         Operate</source>
        <translation>         操作</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
</context>
<context>
    <name>AnimationButton</name>
    <message>
        <source>ON</source>
        <translation>開</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>關</translation>
    </message>
</context>
<context>
    <name>ApiGuide</name>
    <message>
        <source>Select a random proxy for </source>
        <translation>隨機選擇一個代理,地區為</translation>
    </message>
    <message>
        <source> any country</source>
        <translation>任意國家</translation>
    </message>
    <message>
        <source>United States</source>
        <translation>美國</translation>
    </message>
    <message>
        <source>Select a random proxy from </source>
        <translation>隨機選擇一個代理,來自</translation>
    </message>
    <message>
        <source>US, State: NewYork</source>
        <translation>美國,州:紐約</translation>
    </message>
    <message>
        <source>US, State: NewYork, City: NewYork</source>
        <translation>美國,州:紐約,城市:紐約</translation>
    </message>
    <message>
        <source>Select a random proxy </source>
        <translation>隨機選擇一個代理,</translation>
    </message>
    <message>
        <source>ZIP code is 00000</source>
        <translation>郵遞區號為00000</translation>
    </message>
    <message>
        <source>Select a proxy of the specified ISP operator </source>
        <translation>選擇指定ISP營運商的代理,</translation>
    </message>
    <message>
        <source>isp is Iolani School</source>
        <translation>ISP為Iolani School</translation>
    </message>
    <message>
        <source>Extract 5 IPs at once, set  </source>
        <translation>一次提取5個IP,設定  </translation>
    </message>
    <message>
        <source>port 50000</source>
        <translation>連接埠50000</translation>
    </message>
    <message>
        <source>If you want to use the proxy with a </source>
        <translation>如果您想使用</translation>
    </message>
    <message>
        <source>specified IP segment</source>
        <translation>指定IP網段的代理</translation>
    </message>
    <message>
        <source>Get all available IPs purchased through API</source>
        <translation>取得透過API購買的所有可用IP</translation>
    </message>
    <message>
        <source>Specify the </source>
        <translation>指定</translation>
    </message>
    <message>
        <source>available IP to bind the specified port</source>
        <translation>可用IP綁定到指定連接埠</translation>
    </message>
    <message>
        <source>Number of IPs extracted</source>
        <translation>提取的IP數量</translation>
    </message>
    <message>
        <source>Country where the IP is located</source>
        <translation>IP所在國家</translation>
    </message>
    <message>
        <source>State where the IP is located</source>
        <translation>IP所在州</translation>
    </message>
    <message>
        <source>City where the IP is located</source>
        <translation>IP所在城市</translation>
    </message>
    <message>
        <source>Ports used to bind IPs</source>
        <translation>用於綁定IP的連接埠</translation>
    </message>
    <message>
        <source>IP-based operator</source>
        <translation>IP所屬營運商</translation>
    </message>
    <message>
        <source>zip code</source>
        <translation>郵遞區號</translation>
    </message>
    <message>
        <source>IP return format, txt or json</source>
        <translation>IP返回格式,txt或json</translation>
    </message>
    <message>
        <source>Starting end of IP screening</source>
        <translation>IP篩選的起始端</translation>
    </message>
    <message>
        <source>End of IP Screening</source>
        <translation>IP篩選的結束端</translation>
    </message>
    <message>
        <source>Scenario</source>
        <translation>使用場景</translation>
    </message>
    <message>
        <source>API Document</source>
        <translation>API文件</translation>
    </message>
    <message>
        <source>Request parameter</source>
        <translation>請求參數</translation>
    </message>
    <message>
        <source>Param Name</source>
        <translation>參數名稱</translation>
    </message>
    <message>
        <source>Required</source>
        <translation>必填</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>說明</translation>
    </message>
    <message>
        <source>Response example:</source>
        <translation>返回範例:</translation>
    </message>
    <message>
        <source>Local proxy</source>
        <translation>本機代理</translation>
    </message>
</context>
<context>
    <name>ApiPage</name>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>Please copy the link below.</source>
        <translation>請複製下方的連結。</translation>
    </message>
    <message>
        <source>Copy Success.</source>
        <translation>複製成功。</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>State</source>
        <translation>州</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source> ISP </source>
        <translation> ISP </translation>
    </message>
    <message>
        <source>Zip Code</source>
        <translation>郵遞區號</translation>
    </message>
    <message>
        <source>Start Port</source>
        <translation>起始連接埠</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>數量</translation>
    </message>
    <message>
        <source>DataType</source>
        <translation>資料類型</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>產生</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>連結</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>In API mode, as soon as a link in the API is extracted, or repeatedly requested in a web page, the corresponding IP usage is immediately deducted from the balance.</source>
        <translation>在API模式下,只要API中的連結被提取,或在網頁中被重複請求,相應的IP用量會立即從餘額中扣除。</translation>
    </message>
</context>
<context>
    <name>ApiUnlimitPage</name>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>Please copy the link below.</source>
        <translation>請複製下方的連結。</translation>
    </message>
    <message>
        <source>Copy Success.</source>
        <translation>複製成功。</translation>
    </message>
    <message>
        <source>Start Port</source>
        <translation>起始連接埠</translation>
    </message>
    <message>
        <source>Num</source>
        <translation>數量</translation>
    </message>
    <message>
        <source>DataType</source>
        <translation>資料類型</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>產生</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>連結</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>參數</translation>
    </message>
    <message>
        <source>Start port</source>
        <translation>起始連接埠</translation>
    </message>
    <message>
        <source>API Guide</source>
        <translation>API指南</translation>
    </message>
    <message>
        <source>Dispatch API to bind port as needed (Support changing parameters)</source>
        <translation>按需調用API綁定連接埠(支援修改參數)</translation>
    </message>
    <message>
        <source>Get all available IPs purchased through API</source>
        <translation>取得透過API購買的所有可用IP</translation>
    </message>
    <message>
        <source>Specify the available IP to bind the specified port</source>
        <translation>指定可用IP綁定到指定連接埠</translation>
    </message>
</context>
<context>
    <name>BrowserFailed</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Copy Success!</source>
        <translation>複製成功!</translation>
    </message>
    <message>
        <source>No browser opened the page. Open this address in your browser:</source>
        <translation>沒有瀏覽器開啟此頁面。請在瀏覽器中開啟以下網址：</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>CheckIpProxyStateHistory</name>
    <message>
        <source>IP:PORT </source>
        <translation>IP:連接埠 </translation>
    </message>
    <message>
        <source>COUNTRY</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>CITY</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>Target URL</source>
        <translation>目標網址</translation>
    </message>
    <message>
        <source>TEST RESULTS</source>
        <translation>檢測結果</translation>
    </message>
    <message>
        <source>TEST TIME</source>
        <translation>檢測時間</translation>
    </message>
</context>
<context>
    <name>CheckIpProxyStateList</name>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>Fail</source>
        <translation>失敗</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>檢測中</translation>
    </message>
    <message>
        <source>Enter&#xa0;target site:</source>
        <translation>輸入目標網站:</translation>
    </message>
    <message>
        <source>IP:PORT </source>
        <translation>IP:連接埠 </translation>
    </message>
    <message>
        <source>COUNTRY</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>CITY</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>TEST RESULTS</source>
        <translation>檢測結果</translation>
    </message>
    <message>
        <source>STATE</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>If the proxy check fails, the balance will not be deducted. Please obtain the proxy again</source>
        <translation>如果代理檢測失敗，將不會扣除餘額。請重新取得代理</translation>
    </message>
    <message>
        <source>Please check your network environment</source>
        <translation>請檢查您的網路環境</translation>
    </message>
    <message>
        <source>Available IP:</source>
        <translation>可用IP:</translation>
    </message>
    <message>
        <source>Detecting IP:</source>
        <translation>檢測IP:</translation>
    </message>
    <message>
        <source>Port forwarding list</source>
        <translation>連接埠轉發列表</translation>
    </message>
    <message>
        <source>Retrieve proxy again</source>
        <translation>重新取得代理</translation>
    </message>
</context>
<context>
    <name>CheckUrlBar</name>
    <message>
        <source>Check Proxy</source>
        <translation>檢測代理</translation>
    </message>
    <message>
        <source>Enable Check Proxy and enter the target website to test if the proxy is available.</source>
        <translation>開啟檢測代理並輸入目標網站，以測試代理是否可用。</translation>
    </message>
    <message>
        <source>History</source>
        <translation>歷史記錄</translation>
    </message>
    <message>
        <source>Tutorial</source>
        <translation>教學</translation>
    </message>
</context>
<context>
    <name>Controller</name>
    <message>
        <source>Get proxy list success!</source>
        <translation>取得代理列表成功！</translation>
    </message>
    <message>
        <source>The current environment can use ORV Proxy Manager normally.</source>
        <translation>目前環境可以正常使用 ORV Proxy Manager。</translation>
    </message>
    <message>
        <source>success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>exist</source>
        <translation>已存在</translation>
    </message>
    <message>
        <source>error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <source>bind time out with planType:</source>
        <translation>綁定逾時,方案類型:</translation>
    </message>
    <message>
        <source>Binding </source>
        <translation>綁定 </translation>
    </message>
    <message>
        <source> timeout, please try again.</source>
        <translation> 逾時,請重試。</translation>
    </message>
    <message>
        <source>get WhiteIPList timeout,Please try again.</source>
        <translation>取得 IP 白名單逾時,請重試。</translation>
    </message>
    <message>
        <source>del WhiteIPList timeout,Please try again.</source>
        <translation>刪除 IP 白名單逾時,請重試。</translation>
    </message>
    <message>
        <source>save WhiteIPList timeout,Please try again.</source>
        <translation>儲存 IP 白名單逾時,請重試。</translation>
    </message>
    <message>
        <source>remark WhiteIPList timeout,Please try again.</source>
        <translation>備註 IP 白名單逾時,請重試。</translation>
    </message>
    <message>
        <source>Please recharge</source>
        <translation>請儲值</translation>
    </message>
    <message>
        <source>get white ip list fail:</source>
        <translation>取得 IP 白名單失敗:</translation>
    </message>
    <message>
        <source>save white ip list fail:</source>
        <translation>儲存 IP 白名單失敗:</translation>
    </message>
    <message>
        <source>del white ip list fail:</source>
        <translation>刪除 IP 白名單失敗:</translation>
    </message>
    <message>
        <source>remark white ip list fail:</source>
        <translation>備註 IP 白名單失敗:</translation>
    </message>
    <message>
        <source>countryItemList num &lt; 100</source>
        <translation>國家列表數量 &lt; 100</translation>
    </message>
    <message>
        <source>Bind Success!</source>
        <translation>綁定成功!</translation>
    </message>
    <message>
        <source> failed, please try again.</source>
        <translation> 失敗,請重試。</translation>
    </message>
    <message>
        <source>No more port to bind,Please reset port range.</source>
        <translation>沒有可綁定的連接埠,請重新設定連接埠範圍。</translation>
    </message>
    <message>
        <source>The selected ip is error</source>
        <translation>所選 IP 有誤</translation>
    </message>
    <message>
        <source>The selected port is unusable, please select another port.</source>
        <translation>所選連接埠無法使用,請選擇其他連接埠。</translation>
    </message>
    <message>
        <source>No planType with ip=</source>
        <translation>找不到方案類型,ip=</translation>
    </message>
    <message>
        <source>url is not right</source>
        <translation>網址不正確</translation>
    </message>
    <message>
        <source>Start failed:</source>
        <translation>啟動失敗:</translation>
    </message>
    <message>
        <source>Engine stopped:</source>
        <translation>引擎已停止:</translation>
    </message>
    <message>
        <source>Start success!</source>
        <translation>啟動成功!</translation>
    </message>
    <message>
        <source>The picture cannot be read: </source>
        <translation>無法讀取圖片: </translation>
    </message>
    <message>
        <source>Get ISP region success!</source>
        <translation>取得 ISP 地區成功!</translation>
    </message>
    <message>
        <source>Get ISP proxy list success!</source>
        <translation>取得 ISP 代理列表成功!</translation>
    </message>
    <message>
        <source>Get ISP user success!</source>
        <translation>取得 ISP 使用者資訊成功!</translation>
    </message>
    <message>
        <source>Refresh ISP list success</source>
        <translation>重新整理 ISP 列表成功</translation>
    </message>
    <message>
        <source>Refresh DC list success</source>
        <translation>重新整理 DC 列表成功</translation>
    </message>
    <message>
        <source>deal PublishMsg fail:</source>
        <translation>處理公告訊息失敗:</translation>
    </message>
    <message>
        <source>dealPayOrder fail:</source>
        <translation>處理支付訂單失敗：</translation>
    </message>
    <message>
        <source>GetS5Plan fail:</source>
        <translation>取得S5方案失敗：</translation>
    </message>
    <message>
        <source>GetUnlimitPlan fail:</source>
        <translation>取得不限量方案失敗：</translation>
    </message>
    <message>
        <source>dealGetDCPlanCountry fail:</source>
        <translation>取得機房方案國家失敗：</translation>
    </message>
    <message>
        <source>dealGetISPPlanPriceV2 fail:</source>
        <translation>取得靜態方案價格失敗：</translation>
    </message>
    <message>
        <source>dealGetISPPlanCountry fail:</source>
        <translation>取得靜態方案國家失敗：</translation>
    </message>
    <message>
        <source>Refresh todaylist success</source>
        <translation>今日列表重新整理成功</translation>
    </message>
    <message>
        <source>Refresh unlimit todaylist success</source>
        <translation>不限量今日列表重新整理成功</translation>
    </message>
    <message>
        <source>Refresh favouritelist success</source>
        <translation>收藏列表重新整理成功</translation>
    </message>
    <message>
        <source>Refresh favouritelist unlimit success</source>
        <translation>不限量收藏列表重新整理成功</translation>
    </message>
    <message>
        <source>favourite list num is max=100,can not add</source>
        <translation>收藏列表最多100個，無法新增</translation>
    </message>
    <message>
        <source>ip already exist in favourite</source>
        <translation>此IP已在收藏列表中</translation>
    </message>
    <message>
        <source>S5-API Extraction Notification</source>
        <translation>S5-API 提取通知</translation>
    </message>
    <message>
        <source>Binding %1:%2 timeout, please try again.</source>
        <translation>綁定 %1:%2 逾時,請重試。</translation>
    </message>
    <message>
        <source>Renew timeout, please try again.</source>
        <translation>續費逾時,請重試。</translation>
    </message>
    <message>
        <source>The update cannot be downloaded from this address.</source>
        <translation>無法從此位址下載更新。</translation>
    </message>
    <message>
        <source>The update download failed.</source>
        <translation>更新下載失敗。</translation>
    </message>
    <message>
        <source>The downloaded update does not verify; it is not used.</source>
        <translation>下載的更新未通過驗證,不予使用。</translation>
    </message>
    <message>
        <source>The update cannot be saved on this computer.</source>
        <translation>無法在此電腦上儲存更新。</translation>
    </message>
</context>
<context>
    <name>DTCombox3</name>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>清空</translation>
    </message>
</context>
<context>
    <name>EnvCheck</name>
    <message>
        <source>Check IP Status:</source>
        <translation>檢測IP狀態:</translation>
    </message>
    <message>
        <source>The current environment can use ORV Proxy Manager normally.</source>
        <translation>目前環境可以正常使用 ORV Proxy Manager。</translation>
    </message>
    <message>
        <source>Sorry not supported in current region!</source>
        <translation>抱歉，目前地區不支援！</translation>
    </message>
    <message>
        <source>please check your network environment</source>
        <translation>請檢查您的網路環境</translation>
    </message>
</context>
<context>
    <name>FavouritePages</name>
    <message>
        <source>success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>Favourite Success!</source>
        <translation>收藏成功!</translation>
    </message>
    <message>
        <source>set favour fail:</source>
        <translation>收藏失敗:</translation>
    </message>
    <message>
        <source>remark Success!</source>
        <translation>備註成功!</translation>
    </message>
    <message>
        <source>set remark fail:</source>
        <translation>備註失敗:</translation>
    </message>
    <message>
        <source>Remove Success!</source>
        <translation>移除成功!</translation>
    </message>
    <message>
        <source>set dislike fail:</source>
        <translation>移除失敗:</translation>
    </message>
</context>
<context>
    <name>FavouriteView</name>
    <message>
        <source>ProxyIP</source>
        <translation>代理IP</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>State</source>
        <translation>州</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>BindTime</source>
        <translation>綁定時間</translation>
    </message>
    <message>
        <source>BindPort</source>
        <translation>綁定連接埠</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>線上</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>備註</translation>
    </message>
</context>
<context>
    <name>Feedback</name>
    <message>
        <source>You have uploaded more than 3 pictures.</source>
        <translation>您上傳的圖片超過 3 張。</translation>
    </message>
    <message>
        <source>If the image size exceeds 1MB, please re-select the image.</source>
        <translation>圖片大小超過 1MB,請重新選擇圖片。</translation>
    </message>
    <message>
        <source>Please select fill catory,email,problem!</source>
        <translation>請選擇類別並填寫電子郵件與問題!</translation>
    </message>
    <message>
        <source>Choose Images</source>
        <translation>選擇圖片</translation>
    </message>
    <message>
        <source>Image Files (*.jpg *.png)</source>
        <translation>圖片檔案 (*.jpg *.png)</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message>
        <source>Fill in the fields below and one of our support agents will personally get back to you very soon.</source>
        <translation>請填寫以下欄位,我們的客服人員將盡快親自回覆您。</translation>
    </message>
    <message>
        <source>Category</source>
        <translation>類別</translation>
    </message>
    <message>
        <source>Optimization recommendations</source>
        <translation>優化建議</translation>
    </message>
    <message>
        <source>Your email </source>
        <translation>您的電子郵件 </translation>
    </message>
    <message>
        <source>Enter your email</source>
        <translation>輸入您的電子郵件</translation>
    </message>
    <message>
        <source>What&apos;s the problem?</source>
        <translation>遇到什麼問題?</translation>
    </message>
    <message>
        <source>Please write down your problems and suggestions for
this product...</source>
        <translation>請寫下您對本產品的
問題與建議...</translation>
    </message>
    <message>
        <source>Add picture(Upload up to 3)</source>
        <translation>新增圖片(最多上傳 3 張)</translation>
    </message>
    <message>
        <source>Only jpg/png format images are supported, and the image size cannot exceed 1M.</source>
        <translation>僅支援 jpg/png 格式的圖片,且圖片大小不得超過 1M。</translation>
    </message>
    <message>
        <source>Connect us</source>
        <translation>聯絡我們</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>feedback success!</source>
        <translation>意見回饋成功!</translation>
    </message>
</context>
<context>
    <name>LineList</name>
    <message>
        <source>ProxyIP</source>
        <translation>代理IP</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>State</source>
        <translation>州</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>郵遞區號</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>線上</translation>
    </message>
    <message>
        <source>Get proxy list success!</source>
        <translation>取得代理列表成功!</translation>
    </message>
    <message>
        <source>There are no corresponding resources for this IP segment, please contact customer service.</source>
        <translation>此IP段暫無對應資源，請聯絡客服。</translation>
    </message>
    <message>
        <source>get proxy list timeout,please refresh proxy list</source>
        <translation>取得代理列表逾時，請重新整理代理列表</translation>
    </message>
    <message>
        <source>IP format filling error!</source>
        <translation>IP格式填寫錯誤!</translation>
    </message>
    <message>
        <source>Please refresh S5Unlimit proxylist.</source>
        <translation>請重新整理 S5 不限量代理列表。</translation>
    </message>
    <message>
        <source>get unlimit proxy list timeout,please refresh unlimit proxy list</source>
        <translation>取得不限量代理列表逾時，請重新整理不限量代理列表</translation>
    </message>
</context>
<context>
    <name>LineValue</name>
    <message>
        <source>manual</source>
        <translation>手動</translation>
    </message>
    <message>
        <source>API</source>
        <translation>API</translation>
    </message>
    <message>
        <source>true</source>
        <translation>是</translation>
    </message>
    <message>
        <source>false</source>
        <translation>否</translation>
    </message>
    <message>
        <source>SOCKS5</source>
        <translation>SOCKS5</translation>
    </message>
    <message>
        <source>S5Unlimited</source>
        <translation>S5不限量</translation>
    </message>
    <message>
        <source>S5Resid</source>
        <translation>S5住宅</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
    <message>
        <source>DC</source>
        <translation>機房</translation>
    </message>
</context>
<context>
    <name>Login</name>
    <message>
        <source>Log In</source>
        <translation>登入</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>使用者名稱:</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>使用者名稱</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密碼:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <source>Don&apos;t have an account?</source>
        <translation>還沒有帳號?</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>註冊</translation>
    </message>
</context>
<context>
    <name>MessageBell</name>
    <message>
        <source>NOTICE</source>
        <translation>公告</translation>
    </message>
    <message>
        <source>Read last news</source>
        <translation>閱讀最新消息</translation>
    </message>
    <message>
        <source>View Details</source>
        <translation>查看詳情</translation>
    </message>
    <message>
        <source>Got It</source>
        <translation>知道了</translation>
    </message>
</context>
<context>
    <name>NoDataTip</name>
    <message>
        <source>No data yet</source>
        <translation>暫無資料</translation>
    </message>
</context>
<context>
    <name>PortChooser</name>
    <message>
        <source>(used)</source>
        <translation>(已使用)</translation>
    </message>
    <message>
        <source>(unusable)</source>
        <translation>(不可用)</translation>
    </message>
    <message>
        <source>(free)</source>
        <translation>(空閒)</translation>
    </message>
    <message>
        <source>The proxy detection function has been enabled,
Please enter the website to be detected.</source>
        <translation>已開啟代理檢測功能,
請輸入要檢測的網站。</translation>
    </message>
    <message>
        <source>The selected port is unusable, please select another port.</source>
        <translation>所選連接埠無法使用,請選擇其他連接埠。</translation>
    </message>
</context>
<context>
    <name>PortForwordListV2</name>
    <message>
        <source>Forward List</source>
        <translation>轉發列表</translation>
    </message>
    <message>
        <source>Free All</source>
        <translation>全部釋放</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>全部複製</translation>
    </message>
    <message>
        <source>Copy All Success!</source>
        <translation>全部複製成功!</translation>
    </message>
    <message>
        <source>ProxyIP</source>
        <translation>代理IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>連接埠</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>狀態</translation>
    </message>
    <message>
        <source>PlanType</source>
        <translation>方案類型</translation>
    </message>
    <message>
        <source>BindType</source>
        <translation>綁定類型</translation>
    </message>
    <message>
        <source>BindIp</source>
        <translation>綁定IP</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>Operate</source>
        <translation>操作</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>已使用</translation>
    </message>
    <message>
        <source>Free</source>
        <translation>空閒</translation>
    </message>
    <message>
        <source>Free Success!</source>
        <translation>釋放成功!</translation>
    </message>
    <message>
        <source>Copy Success!</source>
        <translation>複製成功!</translation>
    </message>
    <message>
        <source>Free</source>
        <comment>frees the port</comment>
        <translation>釋放</translation>
    </message>
    <message>
        <source>free one port fail!:</source>
        <translation>釋放連接埠失敗!:</translation>
    </message>
    <message>
        <source>Free fail:</source>
        <translation>釋放失敗:</translation>
    </message>
    <message>
        <source>Free timeout, please try again.</source>
        <translation>釋放逾時，請再試一次。</translation>
    </message>
</context>
<context>
    <name>Pricing</name>
    <message>
        <source>  /IP</source>
        <translation>  /IP</translation>
    </message>
    <message>
        <source> Days</source>
        <translation> 日</translation>
    </message>
    <message>
        <source>100% Real Residential SOCKS5 Proxies</source>
        <translation>100% 真實住宅 SOCKS5 代理</translation>
    </message>
    <message>
        <source>Billed by amount of purchased IPs and plan period,unlimited bandwidth.</source>
        <translation>按購買IP數量和方案週期計費，不限頻寬。</translation>
    </message>
    <message>
        <source>Billed by bind times,use in software can bind again if still online. Plan no expire.</source>
        <translation>按綁定次數計費，在軟體中使用時若仍線上可再次綁定。方案永不過期。</translation>
    </message>
    <message>
        <source>Billed by plan period,Unlimeted IPs &amp; Bind Times &amp; Traffic &amp; Requests.</source>
        <translation>按方案週期計費，不限IP、綁定次數、流量與請求。</translation>
    </message>
    <message>
        <source>Buy Now &gt;</source>
        <translation>立即購買 &gt;</translation>
    </message>
    <message>
        <source>Buy Plan</source>
        <translation>購買方案</translation>
    </message>
    <message>
        <source>DUAL ISP</source>
        <translation>雙ISP</translation>
    </message>
    <message>
        <source>Datacenter</source>
        <translation>機房</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>日</translation>
    </message>
    <message>
        <source>Dedicated DC Proxies:</source>
        <translation>獨享機房代理:</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>時長</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>時長:</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Enterprise Plan</source>
        <translation>企業計劃</translation>
    </message>
    <message>
        <source>Global Proxies Integrated Proxy Software</source>
        <translation>全球代理 整合代理軟體</translation>
    </message>
    <message>
        <source>High-speed and stable dedicated data center proxies.</source>
        <translation>高速穩定的獨享機房代理。</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>IP Region</source>
        <translation>IP地區</translation>
    </message>
    <message>
        <source>IP Type</source>
        <translation>IP類型</translation>
    </message>
    <message>
        <source>ISP</source>
        <translation>ISP</translation>
    </message>
    <message>
        <source>ISP Proxies:</source>
        <translation>ISP代理:</translation>
    </message>
    <message>
        <source>LOCAL MAINSTREAM ISP</source>
        <translation>本地主流ISP</translation>
    </message>
    <message>
        <source>MONTHLY</source>
        <translation>月付</translation>
    </message>
    <message>
        <source>Please choose one plan to buy</source>
        <translation>請選擇要購買的方案</translation>
    </message>
    <message>
        <source>Popular Plan</source>
        <translation>熱門計劃</translation>
    </message>
    <message>
        <source>Powerful &amp; User Friendly Interface</source>
        <translation>強大且易用的介面</translation>
    </message>
    <message>
        <source>QUARTERLY</source>
        <translation>季付</translation>
    </message>
    <message>
        <source>Replenishment is in progress.</source>
        <translation>正在補貨中。</translation>
    </message>
    <message>
        <source>Restocking</source>
        <translation>補貨中</translation>
    </message>
    <message>
        <source>S5</source>
        <translation>S5</translation>
    </message>
    <message>
        <source>S5  Unlimited</source>
        <translation>S5  不限量</translation>
    </message>
    <message>
        <source>S5 Proxies:</source>
        <translation>S5 代理:</translation>
    </message>
    <message>
        <source>S5 Unlimited Proxies:</source>
        <translation>S5 不限量代理:</translation>
    </message>
    <message>
        <source>SEMIANNUAL</source>
        <translation>半年付</translation>
    </message>
    <message>
        <source>SINGLE ISP</source>
        <translation>單ISP</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
    <message>
        <source>Summary</source>
        <translation>摘要</translation>
    </message>
    <message>
        <source>TWO-MONTH</source>
        <translation>雙月付</translation>
    </message>
    <message>
        <source>TWO-WEEK</source>
        <translation>雙週付</translation>
    </message>
    <message>
        <source>Total Price:</source>
        <translation>總價:</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>總計:</translation>
    </message>
    <message>
        <source>Total: </source>
        <translation>總量: </translation>
    </message>
    <message>
        <source>Unlimited Bandwidth &amp; Requests</source>
        <translation>不限頻寬與請求</translation>
    </message>
    <message>
        <source>WEEKLY</source>
        <translation>週付</translation>
    </message>
    <message>
        <source>country name</source>
        <translation>國家名稱</translation>
    </message>
    <message>
        <source>America</source>
        <translation>美洲</translation>
    </message>
    <message>
        <source>North America</source>
        <translation>北美洲</translation>
    </message>
    <message>
        <source>South America</source>
        <translation>南美洲</translation>
    </message>
    <message>
        <source>Asia</source>
        <translation>亞洲</translation>
    </message>
    <message>
        <source>Europe</source>
        <translation>歐洲</translation>
    </message>
    <message>
        <source>Africa</source>
        <translation>非洲</translation>
    </message>
    <message>
        <source>Oceania</source>
        <translation>大洋洲</translation>
    </message>
    <message>
        <source>Middle East</source>
        <translation>中東</translation>
    </message>
</context>
<context>
    <name>Publish</name>
    <message>
        <source>Bulletin Board</source>
        <translation>公告欄</translation>
    </message>
    <message>
        <source>One-Click Read</source>
        <translation>一鍵已讀</translation>
    </message>
    <message>
        <source>Notice Board</source>
        <translation>公告</translation>
    </message>
    <message>
        <source>System Notification</source>
        <translation>系統通知</translation>
    </message>
    <message>
        <source>Message Details</source>
        <translation>訊息詳情</translation>
    </message>
</context>
<context>
    <name>Remark</name>
    <message>
        <source>Remark</source>
        <translation>備註</translation>
    </message>
    <message>
        <source>Remark: Max number of letter is 100 !</source>
        <translation>備註:最多100個字元!</translation>
    </message>
    <message>
        <source>Submit</source>
        <translation>提交</translation>
    </message>
</context>
<context>
    <name>RenewOne</name>
    <message>
        <source>*If the renewal is successful, a corresponding IP balance will be deducted</source>
        <translation>*續費成功後將扣除相應的IP餘額</translation>
    </message>
    <message>
        <source>Balance</source>
        <translation>餘額</translation>
    </message>
    <message>
        <source>Expiration time</source>
        <translation>到期時間</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>IP Type</source>
        <translation>IP類型</translation>
    </message>
    <message>
        <source>IP balance:</source>
        <translation>IP餘額:</translation>
    </message>
    <message>
        <source>New expiration time:</source>
        <translation>新到期時間:</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>請選擇</translation>
    </message>
    <message>
        <source>Please select duration.</source>
        <translation>請選擇時長。</translation>
    </message>
    <message>
        <source>Recharge</source>
        <translation>儲值</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>地區</translation>
    </message>
    <message>
        <source>Renew</source>
        <translation>續費</translation>
    </message>
    <message>
        <source>Renewal IP information</source>
        <translation>續費IP資訊</translation>
    </message>
    <message>
        <source>Select renewal duration</source>
        <translation>選擇續費時長</translation>
    </message>
    <message>
        <source>Your IP balance is insufficient for renewal.</source>
        <translation>您的IP餘額不足，無法續費。</translation>
    </message>
    <message>
        <source>renrew Success!</source>
        <translation>續費成功!</translation>
    </message>
</context>
<context>
    <name>ReplaceIpList</name>
    <message>
        <source>Replace</source>
        <translation>更換</translation>
    </message>
    <message>
        <source>ProxyIP</source>
        <translation>代理IP</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>線上</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
</context>
<context>
    <name>RowMenu</name>
    <message>
        <source>Connect An Unused port</source>
        <translation>連接未使用的連接埠</translation>
    </message>
    <message>
        <source>Forward Port To Proxy</source>
        <translation>轉發連接埠到代理</translation>
    </message>
    <message>
        <source>Connect For Process Proxy</source>
        <translation>連接至程式代理</translation>
    </message>
    <message>
        <source>Forword </source>
        <translation>轉發 </translation>
    </message>
    <message>
        <source>Add To Favorites</source>
        <translation>加入收藏</translation>
    </message>
    <message>
        <source>Remove Favorites</source>
        <translation>移除收藏</translation>
    </message>
    <message>
        <source>The proxy detection function has been enabled,
Please enter the website to be detected.</source>
        <translation>已開啟代理檢測功能,
請輸入要檢測的網站。</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>請先登入!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>Line Offline!</source>
        <translation>線路離線!</translation>
    </message>
</context>
<context>
    <name>S5InfoBar</name>
    <message>
        <source>Account</source>
        <translation>帳號</translation>
    </message>
    <message>
        <source>Expiration Time</source>
        <translation>到期時間</translation>
    </message>
    <message>
        <source>Still Have</source>
        <translation>剩餘</translation>
    </message>
    <message>
        <source>IPs</source>
        <translation>個IP</translation>
    </message>
    <message>
        <source>Recharge</source>
        <translation>儲值</translation>
    </message>
    <message>
        <source>Local Proxy</source>
        <translation>本機代理</translation>
    </message>
    <message>
        <source>Local IP</source>
        <translation>本機IP</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>檢測</translation>
    </message>
    <message>
        <source>Proxy Switch</source>
        <translation>代理開關</translation>
    </message>
</context>
<context>
    <name>SearchBar</name>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>State</source>
        <translation>州</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source> ISP </source>
        <translation> ISP </translation>
    </message>
    <message>
        <source>Bind type</source>
        <translation>綁定類型</translation>
    </message>
    <message>
        <source>Zip code</source>
        <translation>郵遞區號</translation>
    </message>
    <message>
        <source>Please fill in the A and B segments of the IP </source>
        <translation>請填寫IP的A段和B段 </translation>
    </message>
    <message>
        <source>example: </source>
        <translation>例如: </translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜尋</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>Forword </source>
        <translation>轉發 </translation>
    </message>
    <message>
        <source>Begin Port:</source>
        <translation>起始連接埠:</translation>
    </message>
    <message>
        <source>Port Number:</source>
        <translation>連接埠數量:</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>套用</translation>
    </message>
</context>
<context>
    <name>StaticIpBar</name>
    <message>
        <source>Add to IP Allowlist</source>
        <translation>加入IP白名單</translation>
    </message>
    <message>
        <source>Available:</source>
        <translation>可用:</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>檢測</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>時長:</translation>
    </message>
    <message>
        <source>IPs</source>
        <translation>個IP</translation>
    </message>
    <message>
        <source>Ip type:</source>
        <translation>IP類型:</translation>
    </message>
    <message>
        <source>Local IP</source>
        <translation>本機IP</translation>
    </message>
    <message>
        <source>Local Proxy</source>
        <translation>本機代理</translation>
    </message>
    <message>
        <source>Please select</source>
        <translation>請選擇</translation>
    </message>
    <message>
        <source>Recharge</source>
        <translation>儲值</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>地區:</translation>
    </message>
    <message>
        <source>Still Have:</source>
        <translation>剩餘:</translation>
    </message>
    <message>
        <source>Proxy Switch</source>
        <translation>代理開關</translation>
    </message>
</context>
<context>
    <name>StaticIpList</name>
    <message>
        <source>BindPort</source>
        <translation>綁定連接埠</translation>
    </message>
    <message>
        <source>BindTime</source>
        <translation>綁定時間</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>Expiration time</source>
        <translation>到期時間</translation>
    </message>
    <message>
        <source>IP Type</source>
        <translation>IP類型</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>Please login first!</source>
        <translation>請先登入!</translation>
    </message>
    <message>
        <source>Please select region and duration and ip_type</source>
        <translation>請選擇地區、時長和IP類型</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>ProxyIP</source>
        <translation>代理IP</translation>
    </message>
    <message>
        <source>Renew</source>
        <translation>續費</translation>
    </message>
    <message>
        <source>State/City</source>
        <translation>州/城市</translation>
    </message>
    <message>
        <source>renew</source>
        <translation>續費</translation>
    </message>
</context>
<context>
    <name>Tips</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Tips2</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Your current IP:</source>
        <translation>您目前的IP:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Tips3</name>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Sorry, the current network environment</source>
        <translation>抱歉，目前網路環境</translation>
    </message>
    <message>
        <source>does not support</source>
        <translation>不支援</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>TipsBuy</name>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <source>No plan balance, please recharge!</source>
        <translation>方案餘額不足，請儲值!</translation>
    </message>
    <message>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>TodayList</name>
    <message>
        <source>ProxyIP</source>
        <translation>代理IP</translation>
    </message>
    <message>
        <source>Ping</source>
        <translation>延遲</translation>
    </message>
    <message>
        <source>Country</source>
        <translation>國家</translation>
    </message>
    <message>
        <source>City</source>
        <translation>城市</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>郵遞區號</translation>
    </message>
    <message>
        <source>BindType</source>
        <translation>綁定類型</translation>
    </message>
    <message>
        <source>BindTime</source>
        <translation>綁定時間</translation>
    </message>
    <message>
        <source>BindPort</source>
        <translation>綁定連接埠</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>Online</source>
        <translation>線上</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>更換</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>Refresh todaylist success</source>
        <translation>重新整理今日列表成功</translation>
    </message>
    <message>
        <source>Bind Success!</source>
        <translation>綁定成功!</translation>
    </message>
    <message>
        <source>The current IP has been manually released and cannot be replaced.</source>
        <translation>目前IP已被手動釋放，無法更換。</translation>
    </message>
    <message>
        <source>Please check your network environment</source>
        <translation>請檢查您的網路環境</translation>
    </message>
    <message>
        <source>The current IP address is available and cannot be replaced. If in doubt, please contact customer service</source>
        <translation>目前IP位址可用，無法更換。如有疑問，請聯絡客服</translation>
    </message>
    <message>
        <source>No other IP resources are detected in the area, please contact customer service to deal with it.</source>
        <translation>該地區未檢測到其他IP資源，請聯絡客服處理。</translation>
    </message>
    <message>
        <source>Network timeout detected, please check your network settings.</source>
        <translation>檢測到網路逾時，請檢查您的網路設定。</translation>
    </message>
    <message>
        <source>IP replacement failed, please contact customer service to deal with it.</source>
        <translation>IP更換失敗，請聯絡客服處理。</translation>
    </message>
    <message>
        <source>change IP timeout,please retry again</source>
        <translation>更換IP逾時，請重試</translation>
    </message>
    <message>
        <source>No more port to bind,Please reset port range.</source>
        <translation>沒有可綁定的連接埠，請重設連接埠範圍。</translation>
    </message>
    <message>
        <source>The selected port is unusable, please select another port.</source>
        <translation>所選連接埠不可用，請選擇其他連接埠。</translation>
    </message>
</context>
<context>
    <name>Update</name>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>The update package could not be handed to the installer.</source>
        <translation>無法將更新套件交給安裝程式。</translation>
    </message>
</context>
<context>
    <name>UserGuide</name>
    <message>
        <source>Click here to switch between the purchased proxies plan.</source>
        <translation>點擊此處切換已購買的代理方案。</translation>
    </message>
    <message>
        <source>Check your balance here after purchasing S5 Proxies Plan.</source>
        <translation>購買 S5 代理方案後,在此查看您的餘額。</translation>
    </message>
    <message>
        <source>Select languages.</source>
        <translation>選擇語言。</translation>
    </message>
    <message>
        <source>Push the latest current activity and version.</source>
        <translation>推送最新的活動與版本。</translation>
    </message>
    <message>
        <source>Click Login and Logout to view the proxies balance.</source>
        <translation>點擊登入與登出以查看代理餘額。</translation>
    </message>
    <message>
        <source>Set the proxy filter parameters to find IPs with
the desired criteria.</source>
        <translation>設定代理篩選參數,找出
符合條件的 IP。</translation>
    </message>
    <message>
        <source>Country Code displays all the proxies area code parameters.

Clicking Refresh will refresh the current proxy page.

All bound IPs will be displayed in the Port Forward List. 
you can copy and release IPs and ports.</source>
        <translation>國家代碼顯示所有代理的地區代碼參數。

點擊重新整理將重新整理目前的代理頁面。

所有已綁定的 IP 將顯示在連接埠轉發列表中。
您可以複製與釋放 IP 及連接埠。</translation>
    </message>
    <message>
        <source>Proxy List shows all IPs, you can bind IPs here.

TodayList shows IPs that have been bound within 24 hours.

Favourites folder displays the IPs that have been favourited before.</source>
        <translation>代理列表顯示所有 IP,您可以在此綁定 IP。

今日列表顯示 24 小時內綁定過的 IP。

收藏列表顯示您之前收藏的 IP。</translation>
    </message>
    <message>
        <source>Click to update to the latest version.</source>
        <translation>點擊以更新至最新版本。</translation>
    </message>
    <message>
        <source>Select the region and duration of the purchased Static ISP proxies,
and you can pick a suitable IP among all the displayed IPs for bonding.</source>
        <translation>選擇已購買的靜態 ISP 代理的地區與時長,
即可在顯示的所有 IP 中挑選合適的 IP 進行綁定。</translation>
    </message>
    <message>
        <source>Before using Static ISP proxies, add a local IP to the IP Allowlist.</source>
        <translation>使用靜態 ISP 代理前,請將本機 IP 加入 IP 白名單。</translation>
    </message>
    <message>
        <source>ISP List shows all the bound static IPs.

IP Allowlist shows all added local IPs.</source>
        <translation>ISP 列表顯示所有已綁定的靜態 IP。

IP 白名單顯示所有已加入的本機 IP。</translation>
    </message>
</context>
<context>
    <name>UserGuidePage</name>
    <message>
        <source>Skip</source>
        <translation>跳過</translation>
    </message>
    <message>
        <source>Next step</source>
        <translation>下一步</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Orvanet Proxy</source>
        <translation>Orvanet 代理</translation>
    </message>
    <message>
        <source>check balance error</source>
        <translation>餘額查詢失敗</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>更換</translation>
    </message>
    <message>
        <source>Please log in first!</source>
        <translation>請先登入!</translation>
    </message>
    <message>
        <source>Please start the proxy first!</source>
        <translation>請先開啟代理!</translation>
    </message>
    <message>
        <source>SOCKS5</source>
        <translation>SOCKS5</translation>
    </message>
    <message>
        <source>S5Unlimited</source>
        <translation>S5不限量</translation>
    </message>
    <message>
        <source>Residential</source>
        <translation>住宅</translation>
    </message>
    <message>
        <source>ISP </source>
        <translation>ISP </translation>
    </message>
    <message>
        <source>DC Proxies</source>
        <translation>機房代理</translation>
    </message>
    <message>
        <source>Pricing</source>
        <translation>價格</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>設定</translation>
    </message>
    <message>
        <source>Please use in non Chinese Mainland environment</source>
        <translation>請在非中國大陸環境下使用</translation>
    </message>
    <message>
        <source>Please check your network environment</source>
        <translation>請檢查您的網路環境</translation>
    </message>
    <message>
        <source>ProxyList</source>
        <translation>代理列表</translation>
    </message>
    <message>
        <source>TodayList</source>
        <translation>今日列表</translation>
    </message>
    <message>
        <source>ISP List</source>
        <translation>ISP 列表</translation>
    </message>
    <message>
        <source>DC List</source>
        <translation>機房列表</translation>
    </message>
    <message>
        <source>IP Allowlist</source>
        <translation>IP 白名單</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>收藏</translation>
    </message>
    <message>
        <source>API</source>
        <translation>API</translation>
    </message>
    <message>
        <source>Processes</source>
        <translation>程式</translation>
    </message>
    <message>
        <source>Country Code  →</source>
        <translation>國家代碼  →</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <source>Port Forward List</source>
        <translation>連接埠轉發列表</translation>
    </message>
    <message>
        <source>Official Website</source>
        <translation>官方網站</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>幫助</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message>
        <source>Telegram</source>
        <translation>Telegram</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>顯示</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>隱藏</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>結束</translation>
    </message>
    <message>
        <source>Proxy IP Address</source>
        <translation>代理 IP 位址</translation>
    </message>
    <message>
        <source>Drag the .exe files of the applications to the list below that you are going to apply proxy :</source>
        <translation>請將要使用代理的應用程式拖曳到下方列表:</translation>
    </message>
    <message>
        <source>Stop Processes Proxy</source>
        <translation>停止程式代理</translation>
    </message>
    <message>
        <source>Go Proxy List</source>
        <translation>前往代理列表</translation>
    </message>
    <message>
        <source>Clear Browser Info</source>
        <translation>清除瀏覽器資料</translation>
    </message>
    <message>
        <source>The listed browsers will be closed and their caches cleared. Continue?</source>
        <translation>列表中的瀏覽器將被關閉並清除其快取,是否繼續?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Applications</source>
        <translation>應用程式</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>所有檔案</translation>
    </message>
    <message>
        <source>proxy start success!</source>
        <translation>代理啟動成功!</translation>
    </message>
    <message>
        <source>proxy start fail!</source>
        <translation>代理啟動失敗!</translation>
    </message>
    <message>
        <source>Could not save </source>
        <translation>無法儲存 </translation>
    </message>
</context>
</TS>
