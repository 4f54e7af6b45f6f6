-- resolve_table: SUPPLIER
-- resolve_keys: SUPPLIER_ID
-- dev_completed: -1
select s.SUPPLIER_ID, s."Supplier No", s."Account No", s.Name, s.Notes, s.NoVATSupplier, s.CONTACT_ADDRESS_ID, a.PHONE_NUMBER as "Telephone No", a.FAX_NUMBER as "Fax No" from SUPPLIER s left outer join ADDRESS a on a.ADDRESS_ID = s.CONTACT_ADDRESS_ID
