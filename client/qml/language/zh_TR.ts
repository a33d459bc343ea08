<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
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
    <name>Controller</name>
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
        <translation>沒有可綁定的埠,請重新設定埠範圍。</translation>
    </message>
    <message>
        <source>The selected ip is error</source>
        <translation>所選 IP 有誤</translation>
    </message>
    <message>
        <source>The selected port is unusable, please select another port.</source>
        <translation>所選埠無法使用,請選擇其他埠。</translation>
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
        <source>deal PublishMsg fail:</source>
        <translation>處理公告訊息失敗:</translation>
    </message>
    <message>
        <source>dealPayOrder fail:</source>
        <translation>交易支付訂單失敗：</translation>
    </message>
    <message>
        <source>GetS5Plan fail:</source>
        <translation>獲取S5套餐失敗：</translation>
    </message>
    <message>
        <source>GetUnlimitPlan fail:</source>
        <translation>獲取無限量套餐失敗：</translation>
    </message>
    <message>
        <source>dealGetDCPlanCountry fail:</source>
        <translation>獲取數據中心套餐國家失敗：</translation>
    </message>
    <message>
        <source>dealGetISPPlanPriceV2 fail:</source>
        <translation>獲取靜態套餐價格失敗：</translation>
    </message>
    <message>
        <source>dealGetISPPlanCountry fail:</source>
        <translation>獲取靜態套餐國家失敗：</translation>
    </message>
    <message>
        <source>Refresh todaylist success</source>
        <translation>今日列表重新整理成功</translation>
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
        <translation>替換</translation>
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
        <source>No data yet</source>
        <translation>暫無資料</translation>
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
        <translation>埠轉發列表</translation>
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
        <translation>退出</translation>
    </message>
    <message>
        <source>Proxy IP Address</source>
        <translation>代理 IP 位址</translation>
    </message>
    <message>
        <source>Drag the .exe files of the applications to the list below that you are going to apply proxy :</source>
        <translation>請將要使用代理的應用程式拖曳到下方清單:</translation>
    </message>
    <message>
        <source>Stop Processes Proxy</source>
        <translation>停止程式代理</translation>
    </message>
    <message>
        <source>Go Proxy List</source>
        <translation>前往代理清單</translation>
    </message>
    <message>
        <source>Clear Browser Info</source>
        <translation>清除瀏覽器資料</translation>
    </message>
    <message>
        <source>The listed browsers will be closed and their caches cleared. Continue?</source>
        <translation>清單中的瀏覽器將被關閉並清除其快取,是否繼續?</translation>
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
</context>
</TS>
