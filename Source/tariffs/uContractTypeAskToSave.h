#pragma once

class TqmBusinessComponent;

// With unsaved changes, asks "Do you wish to save the Changes?": Yes saves the object, No
// cancels the pending edit of the current row.
void AskToSaveChanges(TqmBusinessComponent* AObject);
