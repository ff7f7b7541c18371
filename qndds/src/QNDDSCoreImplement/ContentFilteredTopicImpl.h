#ifndef QNDDS_CONTENTFILTEREDTOPICIMPL_H
#define QNDDS_CONTENTFILTEREDTOPICIMPL_H
/* Content-filtered topics: a topic description over a related topic with a
 * filter expression and its parameters. At creation the expression's fields
 * are resolved against a flat list of the type's leaf fields with the bytes
 * to skip before each; every received sample is then filtered on its CDR
 * bytes without being deserialized.
 *
 * Locks: creation and deletion run under the participant's m_dpRscLock.
 * Evaluation (on any receive thread) and parameter replacement take the
 * record's own m_filterLock, a leaf below every other lock. */
#include "FilterExpressionAst.h"
#include "MessageBlock.h"
#include "QNBasicAllocator.h"
#include "QNBuiltinTypes.h"
#include "QNMap.h"
#include "QNThreadMutex.h"
#include "TopicImpl.h"
#include "TypeCodeKind.h"

/* Member names and field paths (element indexes included) fit these. */
#define QNDDS_CFT_MAX_MEMBER_NAME 31
#define QNDDS_CFT_MAX_PATH 255
/* A flattened type longer than this is not filtered. */
#define QNDDS_CFT_MAX_VARS 100000u

/* One field name of the expression. */
struct AstVarInfo {
    char* m_name;
    bool m_used;
    AstVarInfo* m_nextVarInfo;
};

/* One entry of the flat field list, in CDR order. */
struct TypeCodeVarInfo {
    char* m_name;
    TCTypeKind m_tcType; /* DDS_TK_UNKNOWN: a member this list cannot follow */
    QN_INT32 m_offset;
    bool m_needGetValue;
    TypeCodeVarInfo* m_nextVarInfo;
    QN_INT32 m_seqNodeType; /* -1 leaf, 0 leaf of a sequence's element, 1 header, 2 end */
    struct AstValue* m_value; /* value slot of a top-level leaf, found once */
};

struct SeqNumberNode {
    QN_UINT32 m_seqNo;
    SeqNumberNode* nextNode;
};

struct TypeCodeSeqHeaderVarInfo {
    TypeCodeVarInfo m_header;
    QN_UINT8 m_seqNodeNo[256];
    SeqNumberNode* m_seqNoNodeHeader;
    TypeCodeVarInfo* m_end; /* the sequence's end entry */
};

/* A value of the value map. Strings are held quoted, as literals are. */
struct AstValue {
    TCTypeKind m_valType;
    char* m_stringValue;
    double m_doubleValue;
    QN_UINT32 m_stringLength;
    QN_UINT32 m_stringCapacity;
    bool m_present;     /* field values: read from the current sample */
    bool m_hasInt;      /* integers are also kept exactly */
    bool m_intUnsigned; /* m_intValue holds an unsigned 64-bit value */
    QN_INT64 m_intValue;
};

struct ParaIndex {
    QN_UINT32 m_index;
    ParaIndex* m_nextPara;
};

typedef QNMap<const char*, AstValue*, StringCompareClass, QNBasicAllocator<QNPair<const char* const, AstValue*> > >
    AstValueMap;
typedef QNMap<const char*, ParaIndex*, StringCompareClass, QNBasicAllocator<QNPair<const char* const, ParaIndex*> > >
    VarRelatedParaMap;

struct ContentFilteredTopicImpl {
    TopicDescriptionImpl m_base;
    TopicImpl* m_topic;
    char* m_filterExp;
    DDS_StringSeq m_filterPara;
    QN_INT32 m_refCount;
    FilterAstNode* m_ast;
    TypeCodeVarInfo* m_varList;
    AstValueMap* m_varValueMap;
    VarRelatedParaMap* m_varRelatedParaMap;
    QNThreadMutex m_filterLock;
};

QNDDS_BEGIN_C
/* Participant level: the record filed under its name, or null. */
QNDDS_API ContentFilteredTopicImpl* DomainParticipantCreateContentFilteredTopic(DomainParticipantImpl* self,
                                                                                const char* name,
                                                                                TopicImpl* relatedTopic,
                                                                                const char* filterExp,
                                                                                const DDS_StringSeq* filterPara);
QNDDS_API DDS_ReturnCode_t DomainParticipantDeleteContentFilterTopic(DomainParticipantImpl* self,
                                                                     ContentFilteredTopicImpl* topic);
/* Deleting the participant's contents: every content-filtered topic no
 * reader uses; PRECONDITION_NOT_MET when one stays, ERROR when a destroy
 * fails (the walk then stops). Runs under m_dpRscLock. */
DDS_ReturnCode_t DomainParticipantImplDeleteContentFilteredTopics(DomainParticipantImpl* self);

ContentFilteredTopicImpl* ContentFilterTopicNew(const char* name, TopicImpl* topic, const char* filter,
                                                const DDS_StringSeq* para);
/* The creation with the type code given: topic may be null (no related
 * topic to attach to), which the filter tests and harnesses use. */
ContentFilteredTopicImpl* ContentFilteredTopicImplBuild(const char* name, TopicImpl* topic,
                                                        const TypeCodeHeader* typeCode, const char* filter,
                                                        const DDS_StringSeq* para);
QN_INT32 ContentFilterTopicDestroy(ContentFilteredTopicImpl* self);
QNDDS_API TopicImpl* ContentFilteredTopicGetRelatedTopic(ContentFilteredTopicImpl* self);
QNDDS_API const char* ContentFilteredTopicGetFilterExpression(ContentFilteredTopicImpl* self);
QNDDS_API DDS_ReturnCode_t ContentFilteredTopicGetExpressionParamters(ContentFilteredTopicImpl* self,
                                                                      DDS_StringSeq* para);
QNDDS_API DDS_ReturnCode_t ContentFilteredTopicSetExpressionParamters(ContentFilteredTopicImpl* self,
                                                                      const DDS_StringSeq* para);
QN_INT32 ContentFilteredTopicChangeRef(ContentFilteredTopicImpl* self, QN_INT32 changeCount);
QN_INT32 ContentFilteredTopicGetRef(ContentFilteredTopicImpl* self);
/* True when the sample passes. sample: the CDR body (behind the
 * encapsulation header), in the byte order littleEndian says; the blocks'
 * own offsets do not move. A null sample passes; a short sample fails. */
QNDDS_API bool ContentFilteredTopicEvaluateFilterExp(ContentFilteredTopicImpl* self, MessageBlock* sample,
                                                     bool littleEndian);
QNDDS_END_C

/* Resolution. */
QN_INT32 TraversalLeafNodeOfAst(const AstNode* ast, AstVarInfo** result, VarRelatedParaMap* paraMap);
/* The flat list of a type (null with *error set when it cannot be made). */
TypeCodeVarInfo* TraversalTypeCode(const TypeCodeHeader* typecode, const char** error);
/* Trims the list in place; false when a used field cannot be reached. */
bool SelectedVarListWithAlignment(TypeCodeVarInfo** typecodeVarList, AstVarInfo* astVarList);
bool UncorrectVarExist(const AstVarInfo* astVarList);
bool ContentFilterTopicParamterTypeExamine(const TypeCodeVarInfo* varList, VarRelatedParaMap* varRelatedParaMap,
                                           AstValueMap* paraValueMap);
/* 0, 1 (memory) or 3 (a parameter of no known form). */
QN_INT32 ContentFilteredTopicSetExpressionParamtersIntoValueMap(AstValueMap* paraValueMap, const DDS_StringSeq* para);

/* Evaluation pieces. */
double EvaluateAstNode(const AstNode* ast, AstValueMap* res);
bool EvaluateRelOpNode(const AstNode* ast, AstValueMap* res);

void AstValueMapClearVarValue(AstValueMap* map);
void AstValueMapClearParaValue(AstValueMap* map);
void AstValueMapClear(AstValueMap* map);
void VarRelatedParaMapClear(VarRelatedParaMap* map);
void DestroyAstVarInfo(AstVarInfo* list);
void DestroyTypeCodeVarInfo(TypeCodeVarInfo* list);

#endif /* QNDDS_CONTENTFILTEREDTOPICIMPL_H */
