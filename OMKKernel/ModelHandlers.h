#pragma once
// What the server link calls for each control message of the task server:
// the model object derives from it and answers through the link's builders.
#include "AubCommonLib/AubTaskControl.h"

class CModelHandlers {
public:
    virtual ~CModelHandlers() {}
    virtual void handleTaskQuery(const aub::TaskInfo& taskInfo) = 0;
    virtual void handleInitDesign(const aub::ModelInitDesign& design) = 0;
    virtual void handleInitParam(const aub::ModelInitParam& param) = 0;
    virtual void handleCommand(const aub::TaskControlParameter& parameter) = 0;
    virtual void handleEvent(const aub::EventContext& context) = 0;
    virtual void handleRelease() = 0;
    virtual void handleModelStatusRequest() = 0;
    virtual void handleModelStatusReportIntervalSet(long long periodMs) = 0;
};
