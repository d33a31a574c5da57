/*
 * sha_gubun.h: the kinds of a real-time own-order event, as the host writes
 * them into SHA_REAL_INFO.gubun (7 bytes) for sha_set_real. Each is a CP949
 * text of two Korean characters; the engine compares it with its
 * terminator, so the field must hold exactly these five bytes.
 *
 * Macros only, so the header serves C and C++ alike and may be included
 * anywhere.
 */
#ifndef SHA_GUBUN_H_
#define SHA_GUBUN_H_

/* jubsu: the order was accepted (with order_gubun 1 or 2, a new order). */
#define SHA_GUBUN_JUBSU "\xC1\xA2\xBC\xF6"
/* chegyul: the order was executed, in part or in whole. */
#define SHA_GUBUN_CHEGYUL "\xC3\xBC\xB0\xE1"
/* hwakin: an amendment (order_gubun 3) or a cancellation (4) is
   confirmed. */
#define SHA_GUBUN_HWAKIN "\xC8\xAE\xC0\xCE"
/* geobu: the order was rejected. */
#define SHA_GUBUN_GEOBU "\xB0\xC5\xBA\xCE"

#endif /* SHA_GUBUN_H_ */
