#pragma once
// Domain ids of the tests in which participants discover each other: one per
// test, so that parallel tests never hear one another's announcements. At
// most 232: the ports of a higher domain do not fit in 16 bits.
#include "QNDDSBasicTypes.h"

namespace omktest {

enum DiscoveryDomain : QN_UINT32 {
    kDomainExamples = 1,  // the example programs' own domain: one pair at a time
    kDomainScreening = 201,
    kDomainLease = 202,
    kDomainTwoInOneProcess = 203,
    kDomainSigkill = 204,
    kDomainSampleExchange = 205,
    kDomainDistLogPeer = 196,
    kDomainMonitoringLinks = 197,
    // Written as a number in the C test of the C entity interface.
    kDomainCInterface = 206,
    kDomainCppGeneratedTypes = 207,
    kDomainCppPeers = 215,
    kDomainCppFacade = 216,
    kDomainProcessesList = 208,
    kDomainRestart = 209,
    kDomainIgnoreAcrossProcesses = 210,
    kDomainGatewayKinds = 211,
    kDomainPrematchAcrossProcesses = 212,
    kDomainSilentProbe = 213,
    kDomainProbeStop = 214,
    kDomainEndToEndProcesses = 231,
    kDomainSharedMemoryProcesses = 230,
    // The C++ interface's tests. The entity-class tests have one participant
    // each and match nothing, so they share one domain.
    kDomainCppEntityClasses = 182,
    kDomainCppSimpleListenerDispose = 183,
    kDomainCppListenerAdapters = 184,
    kDomainCppLentEntityLists = 185,
    // Three in a row: a domain takes some 120 participants of one process.
    kDomainCppManyParticipants = 186,
    kDomainCppTypedLoan = 170,
    kDomainCppApplicationPath = 171,
    // The application path tests' further participants.
    kDomainCppApplicationPathOther = 172,
    kDomainCppTypesLocal = 173,
    kDomainListenerCalls = 174,
    kDomainWriterChurn = 180,
    // A slow listener beside a reader on its own port.
    kDomainListenerOutsideLocks = 181,
    // Status listeners that block, beside a reader on its own port.
    kDomainListenerStatusCalls = 158,
    kDomainUnlockedSends = 169,
    kDomainAsyncSends = 149,
    // Participants made and deleted round after round.
    kDomainParticipantRounds = 138,
    // Generated C++ remote-procedure-call clients and services.
    kDomainCppRpcCalls = 175,
    kDomainCppRpcNoService = 176,
    kDomainCppRpcLateReply = 177,
    kDomainCppRpcTwoClients = 178,
    kDomainCppRpcBounds = 179,
    kDomainForeignAnnouncement = 150,
    kDomainMessageSender = 151,
    kDomainDisposalSender = 152,
    kDomainWriterLivelinessProcesses = 153,
    kDomainLiveCapture = 154,
    kDomainAppointedAddresses = 155,
    kDomainProbeCandidates = 156,
    kDomainProbeOrders = 157,
    // Endpoint discovery across processes.
    kDomainSedpBestEffortFlow = 160,
    kDomainSedpReliableFlow = 161,
    kDomainSedpTypeNames = 162,
    kDomainSedpPartitions = 163,
    kDomainSedpOfferedDeadline = 164,
    kDomainSedpRequestedDeadline = 165,
    kDomainSedpLateJoiner = 166,
    kDomainSedpLateJoinerAfterAcks = 168,
    kDomainGatewayKindsAcrossProcesses = 167,
    // The telecom layer: its domain object and its sample types across processes.
    kDomainTelecomObject = 121,
    kDomainTelecomTypes = 122,
    kDomainTelecomBase = 123,
    // The request/reply layer: its endpoints, connections and clients.
    kDomainTelecomMessages = 124,
    kDomainTelecomConnection = 125,
    kDomainTelecomServerProbe = 126,
    kDomainTelecomClient = 127,
    kDomainTelecomReaderFirst = 128,
    kDomainTelecomLease = 129,
    kDomainTelecomImpostor = 130,
    kDomainTelecomSecrets = 131,
    kDomainTelecomForged = 132,
    kDomainTelecomLoopCycles = 133,
    kDomainTelecomRoundTrip = 135,
    // The time synchronisation's host list.
    kDomainTelecomTiming = 136,
    // The server link against the stand-in task server.
    kDomainServerLink = 225,
    kDomainServerLinkConnect = 226,
    kDomainServerLinkImpostor = 227,
    kDomainServerLinkPassword = 228,
    kDomainServerLinkRemoteLog = 229,
    // Set in the INI files of the raw data transfer and start-up tests.
    kDomainTelecomRawData = 5,
    kDomainTelecomStartup = 7,
    // With an outside RTPS peer (Cyclone DDS).
    kDomainInteropFromPeer = 140,
    kDomainInteropToPeer = 141,
    kDomainInteropBytesFromPeer = 142,
    kDomainInteropBytesToPeer = 143,
    // Model processes greeting a task server on the outside stack (messaging).
    kDomainInteropTaskServer = 61,
    // Models that take a task server restarted before its lease ran out.
    kDomainServerRestart = 62,
    // A telecom client beside a writer that sends it compressed frames.
    kDomainTelecomForeignFrames = 63,
    kDomainTelecomFrameBound = 64,
    kDomainTelecomSameProcess = 65,
    // The stand-in task server beside a writer that no model greets from.
    kDomainTaskServerForeignFrames = 66,
    // The builtin kernel types over DDS.
    kDomainKernelTypes = 144,
    kDomainKernelTypesFlat = 145,
    // A model's inputs and outputs through its data transfer.
    kDomainModelIO = 146,
    kDomainModelIOSpeed = 147,
    // The stand-in task server program and its test models: messaging, data.
    kDomainTaskServerProgram = 217,
    kDomainTaskServerProgramData = 218,
    // Joining a task and local mode; the task handlers against the stand-in.
    kDomainModelJoin = 187,
    kDomainModelJoinData = 188,
    kDomainTaskHandlers = 189,
    kDomainTaskHandlersData = 190,
    // A model driven through its lifecycle while its threads write, and one
    // that joins three times: messaging, data.
    kDomainLifecycleStress = 110,
    kDomainLifecycleStressData = 111,
    kDomainLifecycleRejoin = 112,
    kDomainLifecycleRejoinData = 113,
    // C and C++ model programs driven by the stand-in task server.
    kDomainTaskServerModels = 191,
    kDomainTaskServerModelsData = 192,
    // The Java binding: in one process, in pairs of processes, keyed writers
    // of both languages, listeners; and its benchmark.
    kDomainJavaBindingLocal = 219,
    kDomainJavaBindingPairs = 220,
    kDomainJavaBindingKeys = 221,
    kDomainJavaBindingListener = 222,
    kDomainJavaBindingBench = 223,
    // Java clients and services of generated RPC classes across processes.
    kDomainJavaRpc = 224,
    // Requests that name no operation, written byte by byte to a Java service.
    kDomainJavaRpcUnknownOp = 134,
    kDomainCppRpcUndecodable = 137,
    // The C++ test client of the generated RPC code against a Java service.
    kDomainCppClientJavaService = 148,
    // The C# binding: in one process, in pairs of processes, keyed writers of
    // three languages, listeners, participant rounds; and its benchmark.
    kDomainCSharpBindingLocal = 193,
    kDomainCSharpBindingPairs = 194,
    kDomainCSharpBindingKeys = 195,
    kDomainCSharpBindingListener = 198,
    kDomainCSharpBindingRounds = 199,
    kDomainCSharpBindingBench = 200,
    // The C# example programs' own domain: one pair at a time.
    kDomainCSharpExamples = 80,
    // The generated readers of every language against one raw writer (tests/qnddsgen/readers).
    kDomainHostileBytes = 97,
    // The MATLAB class files' Send and Recv in Octave (tests/qnddsgen/mex).
    kDomainMexSendRecv = 232,
    // Matched listeners at a peer's lease expiry (killed, stopped past its
    // lease) and when the application ignores it.
    kDomainLeaseExpiryKilled = 159,
    kDomainLeaseExpiryStopped = 114,
    kDomainLeaseExpiryIgnored = 117,
    // Two models of a task, one of them killed while they step.
    kDomainModelLeaseExpiry = 115,
    kDomainModelLeaseExpiryData = 116,
    // Models that exit from inside each kind of callback, and from a thread
    // while another closes the model or exits too (messaging and data).
    kDomainModelExitStep = 101,
    kDomainModelExitCommand = 102,
    kDomainModelExitEvent = 103,
    kDomainModelExitPassiveInput = 104,
    kDomainModelExitActiveInput = 105,
    kDomainModelExitTimer = 106,
    kDomainModelExitClose = 107,
    kDomainModelExitSecond = 108,
    // Models that end their process mid-task without exit or close.
    kDomainExitMidTask = 109,
    kDomainExitMidTaskData = 118,
    // Control messages and replies counted while datagrams are lost.
    kDomainControlMessageLoss = 119,
    // Rings of models on the stand-in's forced clock: every sample of every
    // step counted, without and with datagrams lost.
    kDomainForcedStepDelivery = 23,
    kDomainForcedStepDeliveryData = 24,
    kDomainForcedStepRepair = 27,
    kDomainForcedStepRepairData = 28,
    // Ten models of a task whose stand-in is killed and started again.
    kDomainServerRestartTask = 33,
    kDomainServerRestartTaskData = 34,
    // A whole task of ten models under the outside (Cyclone) task server.
    kDomainInteropTaskRun = 37,
    kDomainInteropTaskRunData = 38,
    // Participants and their entities deleted from several threads at once.
    kDomainDeletionThreads = 98,
    // Discovery's bounds on remote participants, endpoints and topics, and
    // the first word to a participant whose endpoints wait for it.
    kDomainParticipantBound = 99,
    kDomainSpdpPeerFuzz = 96,
    kDomainSedpPeerFuzz = 95,
    kDomainForcedStepFuzz = 94,
    kDomainForcedStepFuzzData = 93,
    kDomainEndpointBound = 120,
    kDomainFirstWord = 139,
    // The short lease of a participant that has not spoken, and the endpoint
    // bound's room made by letting silent endpoints go.
    kDomainSilentParticipantLease = 91,
    kDomainSilentEndpointBound = 92,
    // A model closed from inside each kind of callback, exited or closed
    // while its join is under way, and joined beside a stopped holder of the
    // participant claim; the lifecycle fuzzer's runs.
    kDomainCloseInStep = 50,
    kDomainCloseInCommand = 51,
    kDomainCloseInEvent = 52,
    kDomainCloseInInput = 53,
    kDomainJoinCutShortRunning = 54,
    kDomainJoinCutShortConnected = 55,
    kDomainJoinCutShortClose = 56,
    kDomainStoppedClaimHolder = 57,
    kDomainDeleteInStep = 45,
    kDomainLifecycleFuzzSeed1 = 46,
    kDomainLifecycleFuzzSeed2 = 47,
    kDomainLifecycleFuzzSeed3 = 48,
    kDomainLifecycleFuzzLong = 49,
    // A model whose task server does not answer its join, and the late answer.
    kDomainJoinNotice = 58,
    // A step's wait for an output's readers: one stopped, one that comes
    // late or never.
    kDomainSenderStall = 71,
    kDomainSenderLateReader = 72,
    // Forced rings: one losing a tenth of its datagrams, one with a model
    // stopped mid-run.
    kDomainForcedStepLossy = 73,
    kDomainForcedStepLossyData = 74,
    kDomainForcedStepStopped = 75,
    kDomainForcedStepStoppedData = 76,
    // A forced ring whose one model matches its peers only after START.
    kDomainForcedStepLateMatch = 35,
    kDomainForcedStepLateMatchData = 36,
};

}  // namespace omktest
