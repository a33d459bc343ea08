#pragma once
// The routes of the local HTTP interface. Every handler has this shape:
//
//   boost::asio::awaitable<http::Answer> Name(Runtime& rt, const http::Request& request);
//
// RegisterRoutes files each under its method and path. The handlers are grouped by area, one
// source file each (ApiStatus, ApiBind, ApiChange, ApiSessions, ApiPorts, ApiCheck, ApiBatch), so
// an area's handlers can be rewritten without touching the others or the route table.
#include <boost/asio/awaitable.hpp>

#include "Proxy/Center.h"
#include "lib/http/Server.h"

namespace orv::proxy {

using Route = boost::asio::awaitable<http::Answer>(Runtime&, const http::Request&);

// ApiStatus.cpp
Route GetServerStatus;
// ApiBind.cpp
Route SetPortSession;
Route SetPortSessionTodaylist;
// ApiChange.cpp
Route ChangePortSession;
Route CheckPortSession;
Route SetISPSession;
Route DelPortSession;
Route FreedProxyPort;
// ApiSessions.cpp
Route GetProxyPort;
Route GetSessionPortMap;
// ApiPorts.cpp
Route ResetProxyPort;
Route CloseProxy;
Route StartProxy;
// ApiCheck.cpp
Route CheckPortStatus;
Route CheckProxyState;
// ApiBatch.cpp
Route BatchSetPortSession;
Route GetBindedIp;
Route SetTodayListSession;

// Files the 19 routes and the guard that keeps web pages from driving them.
void RegisterRoutes(http::Router& router, Runtime& rt);

// The guard on its own: nullopt lets the request through, an answer refuses it (status 403).
std::optional<http::Answer> GuardRequest(const http::Request& request);

}  // namespace orv::proxy
