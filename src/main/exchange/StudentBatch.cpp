// The one transaction of a merge or an import, and what the students page
// shows when it is lost.

#include "main/fAnaForm.h"

#include "db/fEdbModule.h"
#include "platform/data/EDBQuery.h"
#include "platform/engine/EEDBError.h"

void TAnaForm::StoreStudentsTogether(const std::function<void()>& work)
{
    try {
        EdbModule->DBDataDir->Connection().InBatchDo(work);
    } catch (const EEDBError& error) {
        if (error.ErrorCode() != EEDBError::Connection)
            throw;
        // The record at hand was not stored either: it is dropped, not
        // posted again by the reading.
        QueryResimler->Cancel();
        QueryOgrenciler->Cancel();
        try {
            QueryOgrenciler->Refresh();  // on a connection made anew
        } catch (const Exception&) {
            // The server is not back yet: the data is closed rather than
            // shown with students that are not stored. The user is told
            // why by the error below.
            CloseQueries();
        }
        throw;
    }
}
