/*
 * Stores a sequence number for each pair of reader and writer GUIDs in an XML file, with a tree in
 * memory as the working copy. Under the root, a data_reader element carries its GUID as an
 * attribute, and its data_writer children carry theirs as text, with the number in the attributes
 * high and low. initialize must run first to load or create the tree. After that get_sn reads
 * memory only, while update_sn and delete_data change the tree and rewrite the whole file through
 * writeFile. These operations share one mutex, and finalize drops the tree without writing.
 */
#include "QNCustomerXmlParser.h"

#include <errno.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QNRegularFile.h"
#include "QosLog.h"

// A relative name, so the file is looked up in the current directory of the process.
const char* customerFileName = "qndds.customer.xml";
QNCustomerXmlParser* g_customerXmlParser = NULL;

static const char* const kUnit = "qndds/src/QNDDSCoreImplement/QNCustomerXmlParser";

#define STORE_LOG(type, ...) QOS_LOG(kUnit, type, __VA_ARGS__)

namespace {

// Holds the mutex for the enclosing scope, which covers the many early returns below. A NULL
// mutex, left by the constructor when creation fails, means no locking.
struct StoreLock {
    QNThreadMutex* m;
    explicit StoreLock(QNThreadMutex* mutex) : m(mutex)
    {
        if (m) QNThreadMutexAcquire(m);
    }
    ~StoreLock()
    {
        if (m) QNThreadMutexRelease(m);
    }
};

/* A sequence-number half as stored: "%d", and for the low half also the
 * unsigned spelling; anything else or out of 32 bits is no number. */
bool parseHalf(const char* text, long long* out)
{
    if (!text || !*text) return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    char* end = NULL;
    long long v = strtoll(text, &end, 10);
    // The range joins signed and unsigned 32 bits: "-1" and "4294967295" both pass, while "12x"
    // fails because end stops at the x.
    if (errno || *end || v < -2147483648LL || v > 4294967295LL) return false;
    *out = v;
    return true;
}

}  // namespace

// Four words of eight hex digits plus the terminator fill the 33 bytes exactly. Zero padding gives
// the text a fixed width, so equal GUIDs can be matched with strcmp.
void QNCustomerGuidText(const GUID_t* guid, char out[33])
{
    snprintf(out, 33, "%08x%08x%08x%08x", guid->m_prefix.m_hostId, guid->m_prefix.m_processId,
             guid->m_prefix.m_participantId, EntityIdToUINT32(&guid->m_entityId));
}

QNCustomerXmlParser::QNCustomerXmlParser()
    : m_xmlRoot(NULL), m_fileContent(NULL), m_hasInited(false), m_mutex(NULL), m_threadSafe(false)
{
    m_mutex = new (std::nothrow) QNThreadMutex;
    if (m_mutex && QNThreadMutexInit(m_mutex) != 0) {
        delete m_mutex;
        m_mutex = NULL;
    }
}

QNCustomerXmlParser::~QNCustomerXmlParser()
{
    if (m_mutex) {
        QNThreadMutexDestroy(m_mutex);
        delete m_mutex;
    }
}

int QNCustomerXmlParser::initialize(bool threadSafe)
{
    StoreLock lock(m_mutex);
    if (m_hasInited) return 0;
    m_threadSafe = threadSafe;
    QNFileRefusal refusal = QNFILE_OPENED;
    long long size = 0;
    FILE* f = QNOpenRegularFile(customerFileName, (long long)s_maxFileSize, &refusal, &size);
    if (refusal == QNFILE_NOT_REGULAR) {
        STORE_LOG(QNLOG_ERROR, "%s is not a regular file.", customerFileName);
        return -1;
    }
    if (refusal == QNFILE_TOO_LARGE) {
        STORE_LOG(QNLOG_ERROR, "%s is larger than %u bytes.", customerFileName, (unsigned)s_maxFileSize);
        return -1;
    }
    // Without a stream and without one of the two refusals above, reading is skipped and the store
    // starts from an empty root.
    if (f) {
        size_t cap = 4096;
        size_t len = 0;
        char* buf = (char*)malloc(cap);
        bool tooLarge = false;
        bool failed = buf == NULL;
        while (!failed) {
            // One byte stays reserved for the terminator. With 4096 bytes the first read asks for
            // at most 4095; once they are filled, the buffer doubles to 8192.
            if (len + 1 >= cap) {
                if (cap > s_maxFileSize) {
                    tooLarge = true;
                    break;
                }
                char* grown = (char*)realloc(buf, cap * 2);
                if (!grown) {
                    failed = true;
                    break;
                }
                buf = grown;
                cap *= 2;
            }
            size_t n = fread(buf + len, 1, cap - 1 - len, f);
            len += n;
            if (n == 0) {
                // A read of zero bytes means end of file or an error, and only ferror can tell
                // which.
                failed = ferror(f) != 0;
                break;
            }
        }
        fclose(f);
        // The buffer can be larger than the limit, so the bytes really read are checked as well,
        // for example when the file grew after it was opened.
        if (!tooLarge && len > s_maxFileSize) tooLarge = true;
        if (tooLarge || failed) {
            free(buf);
            if (tooLarge)
                STORE_LOG(QNLOG_ERROR, "%s is larger than %u bytes.", customerFileName, (unsigned)s_maxFileSize);
            else
                STORE_LOG(QNLOG_ERROR, "read %s failed.", customerFileName);
            return -1;
        }
        buf[len] = '\0';
        // Kept as long as the tree and freed after it, here and in finalize.
        m_fileContent = buf;
        m_xmlRoot = QNXMLParseString(buf, len);
        // A parse error only causes a warning, and the returned tree stays in use. An empty file
        // gives no warning.
        if (m_xmlRoot && QNXMLError(m_xmlRoot)[0] && len)
            STORE_LOG(QNLOG_WARNING, "parse %s failed: %s", customerFileName, QNXMLError(m_xmlRoot));
    }
    if (!m_xmlRoot) {
        m_xmlRoot = QNXMLNew("dds");
    } else if (!m_xmlRoot->name) {
        m_xmlRoot->name = strdup("dds");
        // The name is a strdup copy, so the element is flagged as owning it.
        if (m_xmlRoot->name) m_xmlRoot->flags |= QNXML_OWN_NAME;
    }
    // m_hasInited is still false here, so initialize can be called again after this failure.
    if (!m_xmlRoot || !m_xmlRoot->name) {
        QNXMLFree(m_xmlRoot);
        m_xmlRoot = NULL;
        free(m_fileContent);
        m_fileContent = NULL;
        STORE_LOG(QNLOG_ERROR, "create the tree of %s failed.", customerFileName);
        return -1;
    }
    m_hasInited = true;
    return 0;
}

// Nothing needs saving, because changes are written when they are made. initialize may be called
// again afterwards.
void QNCustomerXmlParser::finalize()
{
    StoreLock lock(m_mutex);
    if (!m_hasInited) return;
    QNXMLFree(m_xmlRoot);
    m_xmlRoot = NULL;
    free(m_fileContent);
    m_fileContent = NULL;
    m_hasInited = false;
}

// Returns the first match; a NULL text matches nothing.
QNXMLElement* QNCustomerXmlParser::getChildByText(QNXMLElement* rootEle, const char* childName, const char* text)
{
    for (QNXMLElement* e = QNXMLChildElement(rootEle, childName); e; e = QNXMLNextElement(e))
        if (text && !strcmp(QNXMLText(e), text)) return e;
    return NULL;
}

QNXMLElement* QNCustomerXmlParser::getChildByAttr(QNXMLElement* rootEle, const char* childName, const char* attrName,
                                                  const char* attrValue)
{
    for (QNXMLElement* e = QNXMLChildElement(rootEle, childName); e; e = QNXMLNextElement(e)) {
        const char* v = QNXMLAttr(e, attrName);
        if (v && attrValue && !strcmp(v, attrValue)) return e;
    }
    return NULL;
}

/* The GUID texts of the pair and its stored elements; null ones when absent
 * (also before initialisation). */
QNXMLElement* QNCustomerXmlParser::findWriter(const GUID_t& drGuid, const GUID_t& dwGuid, char drText[33],
                                              char dwText[33], QNXMLElement** reader)
{
    // Both texts are filled in even when nothing is found, because update_sn builds the new
    // elements from them.
    QNCustomerGuidText(&drGuid, drText);
    QNCustomerGuidText(&dwGuid, dwText);
    *reader = m_xmlRoot ? getChildByAttr(m_xmlRoot, "data_reader", "guid", drText) : NULL;
    return *reader ? getChildByText(*reader, "data_writer", dwText) : NULL;
}

/* The whole tree goes to a fresh file next to the old one, which is then
 * replaced in one step: a crash at any moment leaves the old or the new file. */
int QNCustomerXmlParser::writeFile()
{
    char* text = QNXMLElementToXML(m_xmlRoot);
    if (!text) {
        STORE_LOG(QNLOG_ERROR, "fopen %s failed.", customerFileName);
        return -1;
    }
    size_t nameLen = strlen(customerFileName);
    // The suffix is seven characters plus its terminator, and the memcpy of 8 below brings both:
    // 18 + 8 = 26 bytes for the present name.
    char* tmp = (char*)malloc(nameLen + 8);
    if (!tmp) {
        free(text);
        STORE_LOG(QNLOG_ERROR, "fopen %s failed.", customerFileName);
        return -1;
    }
    memcpy(tmp, customerFileName, nameLen);
    memcpy(tmp + nameLen, ".XXXXXX", 8);
    int fd = mkstemp(tmp); /* created exclusively: a planted link is never followed */
    FILE* f = fd >= 0 ? fdopen(fd, "wb") : NULL;
    if (!f) {
        // When fdopen fails the descriptor is still open and the new file exists, so both are
        // cleaned up here.
        if (fd >= 0) {
            close(fd);
            unlink(tmp);
        }
        STORE_LOG(QNLOG_ERROR, "fopen %s failed.", tmp);
        free(tmp);
        free(text);
        return -1;
    }
    // mkstemp creates a file private to its user, so the mode is dealt with before the
    // replacement, while fd is still open.
    QNCustomerFileKeepMode(fd, customerFileName);
    size_t len = strlen(text);
    bool ok = fwrite(text, 1, len, f) == len;
    // The call stands left of && so that flush and close run even after a failed write; otherwise
    // the stream would leak.
    ok = fflush(f) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    free(text);
    if (!ok) {
        unlink(tmp);
        STORE_LOG(QNLOG_ERROR, "fopen %s failed.", tmp);
        free(tmp);
        return -1;
    }
    // Reached only when write, flush and close have all succeeded, so a truncated file never
    // replaces the old one.
    if (QNCustomerFileReplace(tmp, customerFileName) != 0) {
        unlink(tmp);
        free(tmp);
        STORE_LOG(QNLOG_ERROR, "fopen %s failed.", customerFileName);
        return -1;
    }
    free(tmp);
    return 0;
}

int QNCustomerXmlParser::update_sn(GUID_t drGuid, GUID_t dwGuid, DDS_SequenceNumber_t& sn)
{
    char dr[33];
    char dw[33];
    StoreLock lock(m_mutex);
    QNXMLElement* reader = NULL;
    QNXMLElement* writer = findWriter(drGuid, dwGuid, dr, dw, &reader);
    // findWriter copes with a missing tree, but nothing can be added to one, so an update before
    // initialize fails here.
    if (!m_xmlRoot) return -1;
    if (!reader) {
        reader = QNXMLAddChild(m_xmlRoot, "data_reader", strlen(QNXMLText(m_xmlRoot)));
        if (!reader || !QNXMLSetAttr(reader, "guid", dr)) {
            // Takes the incomplete element out again; without its guid no later lookup could find
            // it.
            QNXMLFree(QNXMLCut(reader));
            STORE_LOG(QNLOG_ERROR, "add data_reader to %s failed.", customerFileName);
            return -1;
        }
    }
    if (!writer) {
        /* after the writers already stored, also in a file with text between them */
        writer = QNXMLAddChild(reader, "data_writer", strlen(QNXMLText(reader)));
        // The text is read back and compared because it is the key by which getChildByText will
        // look for this writer.
        if (!writer || !QNXMLSetText(writer, dw) || strcmp(QNXMLText(writer), dw)) {
            QNXMLFree(QNXMLCut(writer));
            // A reader without writers is not kept, which also removes one added just above.
            if (!reader->child) QNXMLFree(QNXMLCut(reader));
            STORE_LOG(QNLOG_ERROR, "add data_writer to %s failed.", customerFileName);
            return -1;
        }
    }
    char high[16];
    char low[16];
    snprintf(high, sizeof high, "%d", (int)sn.high);
    // A low half above 2147483647 is stored as negative: 4294967295 becomes "-1", and the cast in
    // get_sn turns it back into 4294967295.
    snprintf(low, sizeof low, "%d", (int)sn.low);
    if (!QNXMLSetAttr(writer, "high", high) || !QNXMLSetAttr(writer, "low", low)) {
        STORE_LOG(QNLOG_ERROR, "set sn in %s failed.", customerFileName);
        return -1;
    }
    // If the write fails, the tree still holds the new number: get_sn returns it, and the next
    // successful write includes it.
    return writeFile();
}

bool QNCustomerXmlParser::get_sn(GUID_t drGuid, GUID_t dwGuid, DDS_SequenceNumber_t& sn)
{
    char dr[33];
    char dw[33];
    StoreLock lock(m_mutex);
    QNXMLElement* reader = NULL;
    QNXMLElement* writer = findWriter(drGuid, dwGuid, dr, dw, &reader);
    long long high = 0;
    long long low = 0;
    // The high half is signed, so the upper range that parseHalf allows for low is refused here.
    // On any failure sn is left unchanged.
    if (!writer || !parseHalf(QNXMLAttr(writer, "high"), &high) || !parseHalf(QNXMLAttr(writer, "low"), &low) ||
        high > 2147483647LL)
        return false;
    sn.high = (QN_INT32)high;
    sn.low = (QN_UINT32)low;
    return true;
}

QN_INT32 QNCustomerXmlParser::delete_data(GUID_t drGuid, GUID_t dwGuid)
{
    char dr[33];
    char dw[33];
    StoreLock lock(m_mutex);
    QNXMLElement* reader = NULL;
    QNXMLElement* writer = findWriter(drGuid, dwGuid, dr, dw, &reader);
    // Returns 0 when the pair is not stored, and the file is then not rewritten; 1 means removed
    // and written, -1 that the write failed.
    if (!writer) return 0;
    QNXMLFree(QNXMLCut(writer));
    // Removing the last writer also removes its reader, so no empty data_reader elements pile up.
    if (!reader->child) QNXMLFree(QNXMLCut(reader));
    return writeFile() == 0 ? 1 : -1;
}
