#ifndef QNDDS_CPP_CONDITION_H
#define QNDDS_CPP_CONDITION_H
// Conditions of the C++ interface: status conditions of entities, guard
// conditions the application makes, read conditions of readers. Each stands
// for one core condition; waiting on them is done with the core wait set.
#include "QNDDSCppWrapper.h"

struct StatusConditionImpl;
struct GuardConditionImpl;
struct ReadConditionImpl;

namespace DDS {

class GuardConditionCPlusPlusImpl;

class Condition {
public:
    virtual DDS::Boolean get_trigger_value() = 0;
    virtual ~Condition() {}
};

class StatusCondition : public Condition {
public:
    virtual DDS_ReturnCode_t set_enabled_statuses(const DDS_StatusKindMask& mask) = 0;
    virtual DDS_StatusKindMask get_enabled_statuses() = 0;
    virtual Entity* get_entity() = 0;
};

class StatusConditionCPlusPlusImpl : public StatusCondition {
public:
    StatusConditionCPlusPlusImpl() : m_cStatusCondition(nullptr) {}
    virtual ~StatusConditionCPlusPlusImpl() {}
    virtual DDS::Boolean get_trigger_value();
    virtual DDS_ReturnCode_t set_enabled_statuses(const DDS_StatusKindMask& mask);
    virtual DDS_StatusKindMask get_enabled_statuses();
    virtual Entity* get_entity();
    // Stands for core from now on; core's user object becomes this condition.
    void bind(StatusConditionImpl* core);

    StatusConditionImpl* m_cStatusCondition;
};

// Owned by the application; the core guard condition lives as long as it.
class GuardCondition : public Condition {
public:
    GuardCondition();
    virtual ~GuardCondition();
    virtual DDS::Boolean get_trigger_value();
    virtual DDS_ReturnCode_t set_trigger_value(bool value);

    GuardConditionCPlusPlusImpl* m_impl;

private:
    GuardCondition(const GuardCondition&);
    GuardCondition& operator=(const GuardCondition&);
};

class GuardConditionCPlusPlusImpl {
public:
    GuardConditionCPlusPlusImpl();
    virtual ~GuardConditionCPlusPlusImpl();
    virtual DDS_ReturnCode_t set_trigger_value(bool value);
    virtual bool get_trigger_value();

    GuardConditionImpl* m_cGuardCondition;

private:
    GuardConditionCPlusPlusImpl(const GuardConditionCPlusPlusImpl&);
    GuardConditionCPlusPlusImpl& operator=(const GuardConditionCPlusPlusImpl&);
};

class ReadCondition : public Condition {
public:
    virtual DataReader* get_datareader() = 0;
    virtual DDS_SampleStateMask get_sample_state_mask() = 0;
    virtual DDS_ViewStateMask get_view_state_mask() = 0;
    virtual DDS_InstanceStateMask get_instance_state_mask() = 0;
};

// Query conditions are not made by this interface; the class exists for the
// reader's signature.
class QueryCondition : public ReadCondition {
};

class ReadConditionCPlusPlusImpl : public ReadCondition {
public:
    ReadConditionCPlusPlusImpl() : m_cReadCondition(nullptr) {}
    virtual ~ReadConditionCPlusPlusImpl() {}
    virtual DDS::Boolean get_trigger_value();
    virtual DataReader* get_datareader();
    virtual DDS_SampleStateMask get_sample_state_mask();
    virtual DDS_ViewStateMask get_view_state_mask();
    virtual DDS_InstanceStateMask get_instance_state_mask();

    ReadConditionImpl* m_cReadCondition;
};

// The core's clean-up hook of a condition's user object: deletes it; 0.
QN_INT32 CppConditionCleanUpFunc(void* userObject);

}  // namespace DDS

#endif  // QNDDS_CPP_CONDITION_H
