/* The C entity interface from C: lifecycle and deletion order, a sample
 * through the typed writer and reader of one participant, the typed
 * functions' type check, no exception out of a C function, and the C simple
 * interface's finalisation of participants made through C. */
#include <stdatomic.h>
#include <string.h>
#include <time.h>

#include "Check.h"
#include "DataReader.h"
#include "DataReaderListener.h"
#include "DataWriter.h"
#include "DefaultQos.h"
#include "DomainParticipant.h"
#include "DomainParticipantFactory.h"
#include "Publisher.h"
#include "QNDDSCSimpleInterface.h"
#include "QNSleep.h"
#include "Subscriber.h"
#include "Topic.h"
#include "types.h"
#include "typesDataReader.h"
#include "typesDataWriter.h"
#include "typesTypeSupport.h"

/* kDomainCInterface of tests/support/DiscoveryDomains.h */
#define TEST_DOMAIN 206

/* Drives one participant from creation to deletion and checks the answer of each call, then makes
   another and leaves its removal to the simple interface. A failed check is counted and the run
   goes on, so later steps may meet null handles; just a missing first participant ends it early.
   The two counters are raised by listener callbacks and polled by main, hence atomic.
   g_coreThrowsOnce is set directly before the one call meant to fail, and the core wrapper clears
   it as it throws. */
static atomic_int g_available;
static atomic_int g_peerAvailable;
/* Set: the next core publisher creation or write throws (ThrowingCore.cpp). */
extern int g_coreThrowsOnce;

/* Counts the call and takes nothing from the reader, so main alone decides when samples are taken. */
static void onDataAvailable(DDS_DataReader* reader)
{
    (void)reader;
    atomic_fetch_add(&g_available, 1);
}

/* Has a counter of its own, so that notifications of the local reader cannot pass for those of the
   peer. */
static void onPeerDataAvailable(DDS_DataReader* reader)
{
    (void)reader;
    atomic_fetch_add(&g_peerAvailable, 1);
}

/* Seconds as a double, for deadlines: 100 s and 500000000 ns give 100.5. It reads the calendar
   clock, so just differences over a short wait are of use. */
static double nowSeconds(void)
{
    struct timespec ts;
    timespec_get(&ts, TIME_UTC);
    return (double)ts.tv_sec + ts.tv_nsec / 1e9;
}

/* Handles that are null or of no kind are refused without a crash. */
static void refusesNullHandles(DDS_DomainParticipantFactory* factory)
{
    /* The sample is merely zeroed, as the write below has no writer and must be refused before the
       contents matter. */
    Primitives sample;
    PrimitivesSeq data;
    DDS_SampleInfoSeq infos;
    memset(&sample, 0, sizeof sample);
    PrimitivesSeq_initialize(&data);
    DDS_SampleInfoSeq_initialize(&infos);
    /* Two ways of refusing are checked: functions that create something answer NULL, those with a
       return code answer DDS_RETCODE_BAD_PARAMETER. The factory is real in the deletion below, so
       there the null participant alone is the reason. */
    CHECK(DDS_DomainParticipantFactory_create_participant(NULL, TEST_DOMAIN, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                          NULL, DDS_STATUS_MASK_NONE) == NULL);
    CHECK(DDS_DomainParticipantFactory_delete_participant(factory, NULL) == DDS_RETCODE_BAD_PARAMETER);
    CHECK(DDS_DomainParticipant_create_topic(NULL, "t", "Primitives", &DDS_TOPIC_QOS_DEFAULT, NULL,
                                             DDS_STATUS_MASK_NONE) == NULL);
    CHECK(DDS_PubTopic(NULL, "t", &PrimitivesTypeSupport_instance, "q", NULL) == NULL);
    CHECK(PrimitivesDataWriter_write(NULL, &sample, &DDS_HANDLE_NIL_NATIVE) == DDS_RETCODE_BAD_PARAMETER);
    CHECK(PrimitivesDataReader_take(NULL, &data, &infos, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                    DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_BAD_PARAMETER);
}

/* A second participant of the domain with a listening reader of "capi". */
static DDS_DataReader* peerReader(DDS_DomainParticipantFactory* factory, DDS_DomainParticipant** peer,
                                  DDS_DataReaderListener* listener)
{
    DDS_Topic* topic;
    DDS_Subscriber* subscriber;
    *peer = DDS_DomainParticipantFactory_create_participant(factory, TEST_DOMAIN, &DDS_DOMAINPARTICIPANT_QOS_DEFAULT,
                                                            NULL, DDS_STATUS_MASK_NONE);
    /* The participant is stored through peer before any check, so the caller can still delete it
       when a later step fails and NULL comes back. Registering with a null name must agree with
       get_type_name(), which the topic uses next. */
    if (*peer == NULL || PrimitivesTypeSupport_register_type(*peer, NULL) != DDS_RETCODE_OK) {
        return NULL;
    }
    topic = DDS_DomainParticipant_create_topic(*peer, "capi", PrimitivesTypeSupport_get_type_name(),
                                               &DDS_TOPIC_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    subscriber = DDS_DomainParticipant_create_subscriber(*peer, &DDS_SUBSCRIBER_QOS_DEFAULT, NULL,
                                                         DDS_STATUS_MASK_NONE);
    if (topic == NULL || subscriber == NULL) {
        return NULL;
    }
    /* A topic is passed as its description, which is what the C function takes; the mask leaves
       all statuses to the listener. */
    return DDS_Subscriber_create_datareader(subscriber, (DDS_TopicDescription*)topic, &DDS_DATAREADER_QOS_DEFAULT,
                                            listener, DDS_STATUS_MASK_ALL);
}

/* With the argument "exchange" a sample also goes from the writer to the
 * reader of a second participant. */
int main(int argc, char** argv)
{
    int exchange = argc > 1 && strcmp(argv[1], "exchange") == 0;
    DDS_DomainParticipantFactory* factory = DDS_DomainParticipantFactory_get_instance();
    DDS_DomainParticipantQos dpQos;
    DDS_DomainParticipant* participant;
    DDS_Topic* topic;
    DDS_Publisher* publisher;
    DDS_Subscriber* subscriber;
    DDS_DataWriter* writer;
    DDS_DataReader* reader;
    DDS_DataReaderListener listener;
    Primitives sample;
    Texts texts;
    PrimitivesSeq data;
    TextsSeq textsData;
    DDS_SampleInfoSeq infos;
    /* Starts as "no data" so that the check after the exchange loop fails if the loop never runs,
       for instance because the peer's reader is missing. */
    DDS_ReturnCode_t rc = DDS_RETCODE_NO_DATA;
    double deadline;

    CHECK(factory != NULL);
    /* A second request must give the same pointer, as there is one factory for the process. */
    CHECK(DDS_DomainParticipantFactory_get_instance() == factory);
    refusesNullHandles(factory);

    /* The structure has to be initialised before the factory fills it in, and it is destroyed once
       the participant has been created from it. */
    DDS_DefaultDomainParticipantQosInitial(&dpQos);
    CHECK(DDS_DomainParticipantFactory_get_default_participant_qos(factory, &dpQos) == DDS_RETCODE_OK);
    participant = DDS_DomainParticipantFactory_create_participant(factory, TEST_DOMAIN, &dpQos, NULL,
                                                                  DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQosDestroy(&dpQos);
    CHECK(participant != NULL);
    if (participant == NULL) {
        return 1;
    }
    /* One type is registered with a null name and the other with its own name, so both forms are
       covered. As Texts is registered too, the refusals further down cannot stem from an unknown
       type. */
    CHECK(PrimitivesTypeSupport_register_type(participant, NULL) == DDS_RETCODE_OK);
    CHECK(TextsTypeSupport_register_type(participant, TextsTypeSupport_get_type_name()) == DDS_RETCODE_OK);
    topic = DDS_DomainParticipant_create_topic(participant, "capi", PrimitivesTypeSupport_get_type_name(),
                                               &DDS_TOPIC_QOS_DEFAULT, NULL, DDS_STATUS_MASK_NONE);
    publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, NULL,
                                                       DDS_STATUS_MASK_NONE);
    subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, NULL,
                                                         DDS_STATUS_MASK_NONE);
    CHECK(topic != NULL && publisher != NULL && subscriber != NULL);
    /* The wrapped core function throws std::bad_alloc on this creation, and the C function must
       turn that into NULL. The publisher made just before is a different one and stays usable for
       the writer. */
    g_coreThrowsOnce = 1;
    CHECK(DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, NULL,
                                                 DDS_STATUS_MASK_NONE) == NULL);
    writer = DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, NULL,
                                             DDS_STATUS_MASK_NONE);
    /* Must come before the callback is set, since it leaves on_data_available and the user object
       null. */
    DDS_DataReaderListener_initial(&listener);
    CHECK(listener.on_data_available == NULL && listener.m_base.m_userObject == NULL);
    listener.on_data_available = onDataAvailable;
    reader = DDS_Subscriber_create_datareader(subscriber, (DDS_TopicDescription*)topic, &DDS_DATAREADER_QOS_DEFAULT,
                                              &listener, DDS_STATUS_MASK_ALL);
    CHECK(writer != NULL && reader != NULL);

    PrimitivesInitialize(&sample);
    TextsInitialize(&texts);
    PrimitivesSeq_initialize(&data);
    TextsSeq_initialize(&textsData);
    DDS_SampleInfoSeq_initialize(&infos);

    /* Another type's typed functions refuse the endpoints and change nothing. */
    CHECK(TextsDataWriter_write((TextsDataWriter*)writer, &texts, &DDS_HANDLE_NIL_NATIVE) ==
          DDS_RETCODE_BAD_PARAMETER);
    /* This function returns a handle and no code, so the refusal shows in its valid flag. The
       casts silence the C compiler, which leaves the mismatch to be found at run time. */
    CHECK(!TextsDataWriter_register_instance((TextsDataWriter*)writer, &texts).valid);
    CHECK(TextsDataReader_take((TextsDataReader*)reader, &textsData, &infos, 1, DDS_ANY_SAMPLE_STATE,
                               DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_BAD_PARAMETER);
    CHECK(TextsDataReader_return_loan((TextsDataReader*)reader, &textsData, &infos) == DDS_RETCODE_BAD_PARAMETER);
    CHECK(TextsDataReader_set_listener((TextsDataReader*)reader, NULL, DDS_STATUS_MASK_NONE) ==
          DDS_RETCODE_BAD_PARAMETER);
    /* A refused take may not have touched its outputs; infos is used again for the real take
       below. */
    CHECK(TextsSeq_get_length(&textsData) == 0 && DDS_SampleInfoSeq_get_length(&infos) == 0);

    g_coreThrowsOnce = 1;
    CHECK(PrimitivesDataWriter_write((PrimitivesDataWriter*)writer, &sample, &DDS_HANDLE_NIL_NATIVE) ==
          DDS_RETCODE_ERROR);
    /* The cleared flag proves that the call got as far as the core write. The error code therefore
       comes from the caught exception and not from an earlier refusal of the arguments. */
    CHECK(!g_coreThrowsOnce);

    /* One sample to a second participant's reader, written until it arrives. */
    sample.l = 42;
    if (exchange) {
        DDS_DomainParticipant* peer = NULL;
        /* its own listener: the local reader hears every write too */
        DDS_DataReaderListener peerListener;
        DDS_DataReaderListener_initial(&peerListener);
        peerListener.on_data_available = onPeerDataAvailable;
        DDS_DataReader* remote = peerReader(factory, &peer, &peerListener);
        CHECK(remote != NULL);
        deadline = nowSeconds() + 20.0;
        /* Writes again on each round, because a sample sent before the two participants have found
           each other may not reach the new reader. The limit of 20 seconds ends the loop if they
           never do. */
        while (remote != NULL && nowSeconds() < deadline) {
            CHECK(PrimitivesDataWriter_write((PrimitivesDataWriter*)writer, &sample, &DDS_HANDLE_NIL_NATIVE) ==
                  DDS_RETCODE_OK);
            rc = PrimitivesDataReader_take((PrimitivesDataReader*)remote, &data, &infos, 10, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
            /* Leaves on an error as well as on success; the check after the loop tells them apart. */
            if (rc != DDS_RETCODE_NO_DATA) {
                break;
            }
            QNSleep(20);
        }
        CHECK(rc == DDS_RETCODE_OK);
        if (rc == DDS_RETCODE_OK) {
            /* Several writes can arrive before one take, so up to 10 samples are possible and the
               exact number is not checked. Each sample must come with its info. */
            CHECK(PrimitivesSeq_get_length(&data) >= 1 &&
                  DDS_SampleInfoSeq_get_length(&infos) == PrimitivesSeq_get_length(&data));
            /* The sequence does not own its samples: they are on loan from the reader. The values
               have to be read before return_loan, after which the sequence owns its storage again
               and is empty. */
            CHECK(!PrimitivesSeq_has_ownership(&data));
            CHECK(PrimitivesSeq_get_reference(&data, 0)->l == 42);
            CHECK(DDS_SampleInfoSeq_get_reference(&infos, 0)->valid_data);
            CHECK(PrimitivesDataReader_return_loan((PrimitivesDataReader*)remote, &data, &infos) == DDS_RETCODE_OK);
            CHECK(PrimitivesSeq_has_ownership(&data) && PrimitivesSeq_get_length(&data) == 0);
        }
        /* both notifications may follow the take that saw the sample: the
           local reader's comes from its receive thread too */
        deadline = nowSeconds() + 5.0;
        /* Waits until both counters have moved, for at most 5 seconds. The counts may go above 1
           because of the repeated writes, so the checks ask for at least one. */
        while ((atomic_load(&g_available) < 1 || atomic_load(&g_peerAvailable) < 1) && nowSeconds() < deadline) {
            QNSleep(10);
        }
        CHECK(atomic_load(&g_available) >= 1);
        CHECK(atomic_load(&g_peerAvailable) >= 1);
        /* The contained entities go first, since a participant that still has some is not deleted,
           as the check on the first participant shows below. */
        CHECK(peer != NULL && DDS_DomainParticipant_delete_contained_entities(peer) == DDS_RETCODE_OK);
        CHECK(DDS_DomainParticipantFactory_delete_participant(factory, peer) == DDS_RETCODE_OK);
    }
    /* The same arguments were refused above through the Texts function, so success here shows that
       the type alone made the difference. */
    CHECK(PrimitivesDataReader_set_listener((PrimitivesDataReader*)reader, NULL, DDS_STATUS_MASK_NONE) ==
          DDS_RETCODE_OK);

    /* A participant that holds entities stays until they are gone. */
    CHECK(DDS_DomainParticipantFactory_delete_participant(factory, participant) ==
          DDS_RETCODE_PRECONDITION_NOT_MET);
    /* With the entities gone, the deletion that was refused a moment ago must succeed; the factory
       is finalised last, when it has no participant left. */
    CHECK(DDS_DomainParticipant_delete_contained_entities(participant) == DDS_RETCODE_OK);
    CHECK(DDS_DomainParticipantFactory_delete_participant(factory, participant) == DDS_RETCODE_OK);
    CHECK(DDS_DomainParticipantFactory_finalize_instance() == DDS_RETCODE_OK);

    /* The simple interface's finalisation deletes participants made through C. */
    factory = DDS_DomainParticipantFactory_get_instance();
    /* The factory was finalised above, so the pointer is fetched again and must lead to a factory
       that can create participants once more. */
    CHECK(factory != NULL);
    participant = DDS_DomainParticipantFactory_create_participant(factory, TEST_DOMAIN,
                                                                  &DDS_DOMAINPARTICIPANT_QOS_DEFAULT, NULL,
                                                                  DDS_STATUS_MASK_NONE);
    CHECK(participant != NULL);
    /* Nothing is set up here under these library, profile and QoS names, so the creation must
       answer NULL instead of falling back to defaults. */
    CHECK(DDS_DomainParticipant_create_datawriter_with_topic_and_qos_profile(
              participant, "capi", &PrimitivesTypeSupport_instance, "no_lib", "no_profile", "no_qos", NULL,
              DDS_STATUS_MASK_NONE) == NULL);
    /* This publisher is left in place on purpose: DDS_Finalize must then cope with a participant
       that still has an entity, which delete_participant alone refuses. */
    CHECK(DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, NULL,
                                                 DDS_STATUS_MASK_NONE) != NULL);
    CHECK(DDS_Finalize() == DDS_RETCODE_OK);

    /* Samples and sequences belong to this program and not to a participant, so they are released
       here, after the middleware is gone. The loan was already returned inside the exchange. */
    PrimitivesFinalize(&sample);
    TextsFinalize(&texts);
    PrimitivesSeq_finalize(&data);
    TextsSeq_finalize(&textsData);
    DDS_SampleInfoSeq_finalize(&infos);
    /* The exit status is what the caller of this program sees, so any counted failure must turn it
       into 1. */
    if (g_failures != 0) {
        printf("%d checks failed\n", g_failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
