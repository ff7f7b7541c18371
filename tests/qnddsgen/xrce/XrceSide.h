/* The XRCE-C half of the byte comparison with the C target: built into a
 * shared library whose only visible names are these, so the generated
 * functions of both targets, which share their names, live in one program. */
#ifndef XRCE_SIDE_H_
#define XRCE_SIDE_H_

#ifdef __cplusplus
extern "C"
{
#endif

#define XRCE_SIDE_API __attribute__((visibility("default")))

/* The values of the Primitives sample, set alike through either target's type. */
#define XRCE_SIDE_FILL_PRIMITIVES(p) \
    do {                             \
        (p)->o = 0xAB;               \
        (p)->c = 'z';                \
        (p)->s = -2;                 \
        (p)->us = 0xBEEF;            \
        (p)->l = -123456;            \
        (p)->ul = 0xDEADBEEFu;       \
        (p)->ll = -0x123456789ALL;   \
        (p)->ull = 0xFEDCBA9876543210ull; \
        (p)->f = 1.5f;               \
        (p)->d = -2.25;              \
        (p)->ld = 3.125;             \
        (p)->b = true;               \
    } while (0)

/* Samples the comparison covers, and the C type name of each. */
XRCE_SIDE_API int xrceSideCount(void);
XRCE_SIDE_API const char* xrceSideType(int k);
/* Fills sample k, checks GetLen against the bytes written, a buffer of exactly
 * GetLen bytes and one byte less; writes the bytes. 0 on any failure. */
XRCE_SIDE_API unsigned xrceSideWrite(int k, int littleEndian, unsigned char* out, unsigned capacity);
/* Reads `in` into a sample over fresh caller storage and writes it again. 0
 * when reading or writing fails. */
XRCE_SIDE_API unsigned xrceSideRewrite(int k, int littleEndian, const unsigned char* in, unsigned n,
                                       unsigned char* out, unsigned capacity);

#ifdef __cplusplus
}
#endif
#endif
