#ifndef QNDDS_QNCUSTOMERXMLPARSER_H
#define QNDDS_QNCUSTOMERXMLPARSER_H
/* The store of the last sequence number per reader and writer pair, kept in
 * the file "qndds.customer.xml" of the working directory so that readers with
 * breakpoint resume go on after a restart where they stopped. */
#include <stddef.h>

#include "Guid_t.h"
#include "QNThreadMutex.h"
#include "QNXMLParser.h"
#include "SequenceNumberFacility.h"

extern const char* customerFileName;

class QNCustomerXmlParser {
public:
    /* Files above this size are refused rather than cut. */
    static const size_t s_maxFileSize = 16u * 1024u * 1024u;

    QNCustomerXmlParser();
    ~QNCustomerXmlParser();

    int initialize(bool threadSafe);
    void finalize();
    int update_sn(GUID_t drGuid, GUID_t dwGuid, DDS_SequenceNumber_t& sn);
    bool get_sn(GUID_t drGuid, GUID_t dwGuid, DDS_SequenceNumber_t& sn);
    QN_INT32 delete_data(GUID_t drGuid, GUID_t dwGuid);

    QNXMLElement* getChildByText(QNXMLElement* rootEle, const char* childName, const char* text);
    QNXMLElement* getChildByAttr(QNXMLElement* rootEle, const char* childName, const char* attrName,
                                 const char* attrValue);

private:
    QNCustomerXmlParser(const QNCustomerXmlParser&);
    QNCustomerXmlParser& operator=(const QNCustomerXmlParser&);

    int writeFile();
    QNXMLElement* findWriter(const GUID_t& drGuid, const GUID_t& dwGuid, char drText[33], char dwText[33],
                             QNXMLElement** reader);

    QNXMLElement* m_xmlRoot;
    QN_INT8* m_fileContent; /* the file's text; the tree points into it */
    bool m_hasInited;
    QNThreadMutex* m_mutex; /* always made: readers and discovery call from different threads */
    bool m_threadSafe;
};

extern QNCustomerXmlParser* g_customerXmlParser;

/* "%08x%08x%08x%08x" of the prefix words and the entity id read big-endian. */
void QNCustomerGuidText(const GUID_t* guid, char out[33]);

/* The platform halves of replacing the store in one step: the new file
 * takes the old one's permissions, then takes its place. 0 on success. */
void QNCustomerFileKeepMode(int fd, const char* path);
int QNCustomerFileReplace(const char* tmp, const char* path);

#endif /* QNDDS_QNCUSTOMERXMLPARSER_H */
