update "Client" set "EMail" = :email where "Client No" = :client_no
