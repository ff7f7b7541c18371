// Status, guard and read conditions over their core conditions.
#include "Condition.h"

#include <new>

#include "ConditionImpl.h"
#include "DataReader.h"
#include "DataReaderImpl.h"
#include "DataWriter.h"
#include "DomainParticipant.h"
#include "EntityImpl.h"
#include "Publisher.h"
#include "ReadConditionImpl.h"
#include "Subscriber.h"
#include "Topic.h"

namespace DDS {

DDS::Boolean StatusConditionCPlusPlusImpl::get_trigger_value()
{
    return StatusConditionGetTriggerVal(m_cStatusCondition);
}

DDS_ReturnCode_t StatusConditionCPlusPlusImpl::set_enabled_statuses(const DDS_StatusKindMask& mask)
{
    return StatusConditionSetEnabledStatuses(m_cStatusCondition, mask);
}

DDS_StatusKindMask StatusConditionCPlusPlusImpl::get_enabled_statuses()
{
    return StatusConditionGetEnabledStatuses(m_cStatusCondition);
}

// The owner's user object is read back as the interface type its kind
// stores, then converted to its Entity part (a virtual base for all but
// the participant).
Entity* StatusConditionCPlusPlusImpl::get_entity()
{
    EntityImpl* owner = StatusConditionGetEntity(m_cStatusCondition);
    if (owner == nullptr || owner->m_userObject == nullptr) {
        return nullptr;
    }
    void* user = owner->m_userObject;
    switch (owner->m_handle.value[15] & 0x3F) {
    case 1:
        return static_cast<DomainParticipant*>(user);
    case 2:
    case 3:
        return static_cast<DataWriter*>(user);
    case 4:
    case 7:
        return static_cast<DataReader*>(user);
    case 5:
    case 6:
        return static_cast<Topic*>(user);
    case 8:
        return static_cast<Publisher*>(user);
    case 9:
        return static_cast<Subscriber*>(user);
    default:
        return nullptr;
    }
}

void StatusConditionCPlusPlusImpl::bind(StatusConditionImpl* core)
{
    m_cStatusCondition = core;
    core->m_base.m_userObject = static_cast<Condition*>(this);
}

GuardConditionCPlusPlusImpl::GuardConditionCPlusPlusImpl() : m_cGuardCondition(GuardConditionNew()) {}

GuardConditionCPlusPlusImpl::~GuardConditionCPlusPlusImpl()
{
    GuardConditionDelete(m_cGuardCondition);
}

DDS_ReturnCode_t GuardConditionCPlusPlusImpl::set_trigger_value(bool value)
{
    if (m_cGuardCondition == nullptr) {
        return DDS_RETCODE_ERROR;
    }
    return GuardConditionSetTriggerVal(m_cGuardCondition, value ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE);
}

bool GuardConditionCPlusPlusImpl::get_trigger_value()
{
    return GuardConditionGetTriggerVal(m_cGuardCondition) != 0;
}

GuardCondition::GuardCondition() : m_impl(new (std::nothrow) GuardConditionCPlusPlusImpl())
{
    if (m_impl != nullptr && m_impl->m_cGuardCondition != nullptr) {
        m_impl->m_cGuardCondition->m_base.m_userObject = static_cast<Condition*>(this);
    }
}

GuardCondition::~GuardCondition()
{
    delete m_impl;
}

DDS::Boolean GuardCondition::get_trigger_value()
{
    return m_impl != nullptr && m_impl->get_trigger_value();
}

DDS_ReturnCode_t GuardCondition::set_trigger_value(bool value)
{
    return m_impl == nullptr ? DDS_RETCODE_ERROR : m_impl->set_trigger_value(value);
}

DDS::Boolean ReadConditionCPlusPlusImpl::get_trigger_value()
{
    return ReadConditionGetTriggerVal(m_cReadCondition);
}

DataReader* ReadConditionCPlusPlusImpl::get_datareader()
{
    DataReaderImpl* reader = ReadConditionGetDataReader(m_cReadCondition);
    return reader == nullptr ? nullptr : static_cast<DataReader*>(reader->m_base.m_userObject);
}

DDS_SampleStateMask ReadConditionCPlusPlusImpl::get_sample_state_mask()
{
    return m_cReadCondition == nullptr ? 0 : m_cReadCondition->m_sampleMask;
}

DDS_ViewStateMask ReadConditionCPlusPlusImpl::get_view_state_mask()
{
    return m_cReadCondition == nullptr ? 0 : m_cReadCondition->m_viewMask;
}

DDS_InstanceStateMask ReadConditionCPlusPlusImpl::get_instance_state_mask()
{
    return m_cReadCondition == nullptr ? 0 : m_cReadCondition->m_instanceMask;
}

QN_INT32 CppConditionCleanUpFunc(void* userObject)
{
    delete static_cast<Condition*>(userObject);
    return 0;
}

}  // namespace DDS
