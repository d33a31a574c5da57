#!/usr/bin/python3
"""Writes base/LogTexts.def: every log and dump text, readable UTF-8 beside
the CP949 bytes the library writes. Edit TEXTS, then run this script; a unit
test decodes the bytes again and compares them with the readable form."""
import os

TEXTS = [
    # registry exports
    ("kIsExistCodeError", "[sha_is_exist] code[%d] 종목코드 에러"),
    ("kIsExistNoModule", "[sha_is_exist] code[%d] 호가모듈 존재 안함"),
    ("kCreateCodeError", "[sha_create] code[%d] code error"),
    ("kCreateExists", "[sha_create :: IsExistsCodeSHA] code[%d] already exist.. Don't Create"),
    ("kCreateFailed", "[sha_create] 호가모듈 엔진 생성 에러 code[%d]"),
    ("kCreateDone", "[sha_create] 호가모듈 엔진 생성 완료 code[%d]"),
    ("kCreateBlockRefused", "[sha_create] code[%d] block refused"),
    ("kSetBlockRefused", "[sha_set] code[%d] block refused"),
    ("kCreateByHandleError", "[sha_create_by_handle] code[%d] handle[%d] error"),
    ("kCreateByHandleOk", "[sha_create_by_handle] code[%d] handle[%d] 정상"),
    ("kDeleteError", "[sha_delete] code[%d] error"),
    ("kDeleteOk", "[sha_delete] code[%d] 정상"),
    ("kDeleteByHandleError", "[sha_delete_by_handle] code[%d] handle[%d] error"),
    ("kDeleteByHandleOk", "[sha_delete_by_handle] code[%d] handle[%d] 정상"),
    ("kDeleteAllByHandle", "[sha_delete_all_by_handle] handle[%d]"),
    ("kCreateDummyError", "[sha_create_dummy] code[%d] error"),
    ("kCreateDummyOk", "[sha_create_dummy] code[%d] 정상"),
    # flow-watch exports
    ("kIoCreateError", "[sha_io_create] code[%d] filter[%d] handle[%d] error"),
    ("kIoCreateOk", "[sha_io_create] code[%d] filter[%d] handle[%d] ret[%d] 정상"),
    ("kIoDeleteError", "[sha_io_delete] code[%d] filter[%d] handle[%d] error"),
    ("kIoDeleteOk", "[sha_io_delete] code[%d] filter[%d] handle[%d] 정상"),
    # engine packet dispatch
    ("kUpdateHogaNoModule", "[UpdateHoga] code[%d] 호가모듈 Not Exist.."),
    ("kUpdateHogaNoModuleIndex", "[UpdateHoga] code[%d] 호가모듈 Not Exist.. index[%d]"),
    ("kUpdateSiseNoModule", "[UpdateSise] code[%d] 호가모듈 Not Exist.."),
    ("kUpdateSiseNoModuleIndex", "[UpdateSise] code[%d] 호가모듈 Not Exist.. index[%d]"),
    ("kUpdateFOHogaNoModule", "[UpdateFOHoga] code[%d] 호가모듈 Not Exist.."),
    ("kUpdateFOHogaNoModuleIndex", "[UpdateFOHoga] code[%d] 호가모듈 Not Exist.. index[%d]"),
    ("kUpdateFOSiseNoModule", "[UpdateFOSise] code[%d] 호가모듈 Not Exist.."),
    ("kUpdateFOSiseNoModuleIndex", "[UpdateFOSise] code[%d] 호가모듈 Not Exist.. index[%d]"),
    ("kHogaException", "호가 Exception 발생 [%d] [%d]"),
    ("kSiseException", "시세 Exception 발생 [%d] [%d]"),
    # module analyses
    ("kAnalysisHogaNull", "[AnalysisHoga] shp = NULL"),
    ("kAnalysisHogaCode", "[AnalysisHoga] 코드 불일치  shp->code[%d] m_code[%d]"),
    ("kAnalysisSHANull", "[AnalysisSHA] KOS = NULL"),
    ("kAnalysisSHACode", "[AnalysisSHA] 코드 불일치  kos->code[%d] m_code[%d]"),
    ("kAnalysisSiseNull", "[AnalysisSise] ssp = NULL"),
    ("kAnalysisSiseCode", "[AnalysisSise] 코드 불일치  ssp->code[%d] m_code[%d]"),
    ("kAnalysisFOHogaNull", "[AnalysisFOHoga] shp = NULL"),
    ("kAnalysisFOHogaCode", "[AnalysisFOHoga] 코드 불일치  shp->code[%d] m_code[%d]"),
    ("kAnalysisFOSiseNull", "[AnalysisFOSise] ssp = NULL"),
    ("kAnalysisFOSiseCode", "[AnalysisFOSise] 코드 불일치  ssp->code[%d] m_code[%d]"),
    ("kAnalysisFOSHANull", "[AnalysisFOSHA] KOS = NULL"),
    ("kAnalysisFOSHACode", "[AnalysisFOSHA] 코드 불일치  kos->code[%d] m_code[%d]"),
    ("kHogaLine", "HOGA Scode[%d] [%d] vol[%d][%d] h_vol[%d][%d] diff[%d][%d]"),
    ("kSiseLine", "SISE Scode[%d] [%d] vol[%d][%d] h_vol[%d][%d] diff[%d][%d]"),
    # order events (kinds compared as bytes)
    ("kGubunJubsu", "접수"),
    ("kGubunChegyul", "체결"),
    ("kGubunHwakin", "확인"),
    ("kGubunGeobu", "거부"),
    ("kRealJubsu", "***** [SetReal] 접수 >> gubun[%s] order_gubun[%d] >> code[%d] ord_no[%d] rcv_time[%d] che_remn_qty[%9d] price[%9d] order_qty[%d] jj_qty[%d] buy_sell_tp[%s]"),
    ("kRealChegyul", "***** [SetReal] 체결 >> gubun[%s] order_gubun[%d] >> code[%d] ord_no[%d] rcv_time[%d] price[%d] che_qty[%d] che_remn_qty[%d]"),
    ("kRealFullAmend", "***** [SetReal] 전량정정 >> gubun[%s] order_gubun[%d] >> code[%d] ord_no[%d] rcv_time[%d] price[%d] order_qty[%d] che_remn_qty[%d]"),
    ("kRealPartAmend", "***** [SetReal] 부분정정 >> gubun[%s] order_gubun[%d] >> code[%d] ord_no[%d] rcv_time[%d] price[%d] order_qty[%d] che_remn_qty[%d]"),
    ("kRealAmendJubsu", "***** [SetReal] 정정접수 >> gubun[%s] order_gubun[%d] >> code[%d] ord_no[%d] rcv_time[%d] che_remn_qty[%9d] price[%9d] order_qty[%d] jj_qty[%d] buy_sell_tp[%s]"),
    ("kRealFullCancel", "***** [SetReal] 전량취소 >> gubun[%s] order_gubun[%d] >> code[%d] ord_no[%d] rcv_time[%d] price[%d] order_qty[%d] che_remn_qty[%d]"),
    ("kRealPartCancel", "***** [SetReal] 부분취소 >> gubun[%s] order_gubun[%d] >> code[%d] ord_no[%d] rcv_time[%d] price[%d] order_qty[%d] che_remn_qty[%d]"),
    # open-order registry and tracking
    ("kMicheListZero", "***** [SetMiche] account[%.*s] list_cnt[%d] >> Return.. list count zero"),
    ("kMicheSkip", "추가 SKIP --- [SetMiche] >> code[%d] account[%.*s] ord_no[%d] rcv_time[%8d] che_remn_qty[%9d] price[%9d]"),
    ("kMicheForcedStart", "[SetMiche :: SetMySeqNo] 주문추적 강제 실행 시작"),
    ("kMicheForcedDone", "[SetMiche :: SetMySeqNo] 주문추적 강제 실행 완료"),
    ("kBlank", " "),
    ("kClearMiche", "***** [ClearMiche] account[%.*s] m_pMiche->Count[%d] org_list_cnt[%d]"),
    ("kPresumeNoLevel", "[FindPresumptioSeqNo] hi == NULL [price = %d]"),
    # recording of the host's calls
    ("kCaptureRefused", "[sha_capture_start] not recording: %s"),
    ("kCaptureStopped", "[sha_capture] recording stopped: %s"),
    # state dump
    ("kDumpPowerHeader", "\n===[ 세  력 ]=========================================================================\n"),
    ("kDumpLevel", "[ %8d %3d ]\t"),
    ("kDumpSlot", "[ %s, %d, %06d ]\t"),
    ("kDumpFlowHeader", "\n===[ 입  출(%d) ]=========================================================================\n"),
    ("kDumpIoPrice", "[%8d, %3d]\t"),
    ("kDumpFlow", "[%s, %d]\t"),
    ("kLabelMedo", "매도"),
    ("kLabelMesu", "매수"),
    ("kLabelLump", "미분석"),
    ("kLabelPresumed", "추정"),
    ("kLabelCaptured", "포착"),
    ("kLabelMedoChe", "매도체결"),
    ("kLabelMesuChe", "매수체결"),
]

# Texts the host writes as well: their bytes are the macros of the public
# header include/sha_gubun.h, and the unit test decodes those.
PUBLIC = {
    "kGubunJubsu": "SHA_GUBUN_JUBSU",
    "kGubunChegyul": "SHA_GUBUN_CHEGYUL",
    "kGubunHwakin": "SHA_GUBUN_HWAKIN",
    "kGubunGeobu": "SHA_GUBUN_GEOBU",
}

HEX = "0123456789abcdefABCDEF"


def c_literal(data: bytes) -> str:
    out = []
    prev_escape = False
    for b in data:
        ch = chr(b)
        if b >= 0x80:
            out.append("\\x%02X" % b)
            prev_escape = True
            continue
        if prev_escape and ch in HEX:
            out.append('" "')
        prev_escape = False
        out.append({"\n": "\\n", "\t": "\\t", '"': '\\"', "\\": "\\\\"}.get(ch, ch))
    return '"' + "".join(out) + '"'


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.path.join(here, "..", "base", "LogTexts.def")
    lines = [
        "// Generated by scripts/gen_log_texts.py: each text readable, then the",
        "// CP949 bytes the library writes (the event kinds name the macros of",
        "// sha_gubun.h). Do not edit by hand.",
        "// SHA_TEXT(name, readable UTF-8, CP949 bytes)",
    ]
    for name, text in TEXTS:
        readable = c_literal(text.encode("utf-8")) if text.isascii() else '"' + text.replace("\n", "\\n").replace("\t", "\\t") + '"'
        data = PUBLIC.get(name) or c_literal(text.encode("cp949"))
        lines.append("SHA_TEXT(%s,\n         %s,\n         %s)" % (name, readable, data))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
