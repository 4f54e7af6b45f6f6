select "EMail" from "Client" where "Client No" = :client_no
