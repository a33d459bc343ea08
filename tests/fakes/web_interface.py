"""A stand-in for the service's web interface as the engine calls it: the line lists, the record
upload, the today-list count and pages, and the region list. Every request is recorded (see
WebServer.requests); answers are scripted per path.

    web = FakeWebInterface(ip, cert)            # HTTPS; without cert plain HTTP (the debug host)
    web.push("/api/get_line_list", Reply(...))  # answered once, in order, before the default
    web.default["/api/get_line_list"] = Reply(...)
    web.today = [entry, ...]                    # served by getNum and, 500 a page, by getInfo
    web.line_list(lines, code=0, msg="")        # a line-list answer's body
"""
import json
import threading

from fakes.web import Reply, WebServer

LINE_LIST = "/api/get_line_list"
UNLIMIT_LIST = "/unlimit/get_unlimit_list"
RECORD_UPLOAD = "/api/api_record_upload"
TODAY_COUNT = "/api/todayList/getNum"
TODAY_PAGE = "/api/todayList/getInfo"
REGION_LIST = "/get_continents_listV2"
PAGE_SIZE = 500


def body(obj) -> str:
    return json.dumps(obj)


def today_count(today: list[dict]) -> Reply:
    """The today-list count as the engine reads it."""
    return Reply(200, body({"code": 1, "msg": "", "ret_data": len(today)}))


def today_page(today: list[dict], request) -> Reply:
    """One page of the today list, by the form's `offset` (from 1)."""
    page = int(request.form()["offset"])
    entries = today[(page - 1) * PAGE_SIZE:page * PAGE_SIZE]
    return Reply(200, body({"code": 1, "msg": "", "ret_data": entries}))


def engine_defaults() -> dict[str, Reply]:
    """The answers the engine's calls get unless a test scripts others."""
    return {
        LINE_LIST: Reply(200, body({"code": 0, "msg": "", "data": []})),
        UNLIMIT_LIST: Reply(200, body({"code": 0, "msg": "", "data": []})),
        RECORD_UPLOAD: Reply(200, body({"code": 1, "msg": "ok"})),
        REGION_LIST: Reply(200, body({"code": 1, "data": []})),
    }


class FakeWebInterface(WebServer):
    def __init__(self, host, cert=None, port=0):
        super().__init__(host, cert, port)
        self._lock = threading.Lock()
        self._queued: dict[str, list[Reply]] = {}
        self.today: list[dict] = []
        self.default: dict[str, Reply] = engine_defaults()
        for path in (LINE_LIST, UNLIMIT_LIST, RECORD_UPLOAD, REGION_LIST):
            self.route("POST" if path != REGION_LIST else "GET", path, self._scripted(path))
        self.route("POST", TODAY_COUNT, self._scripted(TODAY_COUNT, self._count))
        self.route("POST", TODAY_PAGE, self._scripted(TODAY_PAGE, self._page))

    def push(self, path: str, *replies: Reply) -> None:
        with self._lock:
            self._queued.setdefault(path, []).extend(replies)

    def calls(self, path: str):
        return [r for r in self.requests if r.path == path]

    @staticmethod
    def line_list(lines, code=0, msg="") -> Reply:
        return Reply(200, body({"code": code, "msg": msg, "data": lines}))

    def _scripted(self, path, fallback=None):
        def handle(request):
            with self._lock:
                queue = self._queued.get(path)
                if queue:
                    return queue.pop(0)
            if fallback:
                return fallback(request)
            return self.default[path]
        return handle

    def _count(self, request):
        return today_count(self.today)

    def _page(self, request):
        return today_page(self.today, request)
