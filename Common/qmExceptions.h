#pragma once

#include "vcl/Exceptions.h"

// The framework's own exception classes, one per raising unit, gathered in one place so
// that every unit of the framework and of the program names the same class.
VCL_DECLARE_EXCEPTION(EQmException, Exception)
VCL_DECLARE_EXCEPTION(EqmRegistry, EQmException)
VCL_DECLARE_EXCEPTION(EqmSingletonManager, EQmException)
VCL_DECLARE_EXCEPTION(EErrorControllerManager, Exception)
VCL_DECLARE_EXCEPTION(EqmDataProvider, Exception)
VCL_DECLARE_EXCEPTION(EQuorvelDataProvider, Exception)
VCL_DECLARE_EXCEPTION(EqmBusinessComponent, Exception)
VCL_DECLARE_EXCEPTION(EqmBusinessComponentManager, Exception)
VCL_DECLARE_EXCEPTION(EQuorvelBusinessObject, Exception)
VCL_DECLARE_EXCEPTION(EQuorvelBusinessObjectManager, EqmBusinessComponentManager)
VCL_DECLARE_EXCEPTION(EQuorvelDataLayer, Exception)
VCL_DECLARE_EXCEPTION(EqmServiceHelper, Exception)
VCL_DECLARE_EXCEPTION(EkbmMWServiceHelper, EqmServiceHelper)
VCL_DECLARE_EXCEPTION(EQuorvelServiceHelper, EkbmMWServiceHelper)
VCL_DECLARE_EXCEPTION(EqmFiler, Exception)
VCL_DECLARE_EXCEPTION(EQuorvelDatasetRetrievalServiceHelper, EQuorvelServiceHelper)
VCL_DECLARE_EXCEPTION(EQuorvelRevisionUpdaterServiceHelper, EQuorvelServiceHelper)
VCL_DECLARE_EXCEPTION(EAuditServiceHelper, EQuorvelServiceHelper)
VCL_DECLARE_EXCEPTION(ECollectionRevision, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EqmSecurityManager, EQmException)
