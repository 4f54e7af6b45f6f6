select count(*) as CONFLICTS from "BookVehicle" bv
  join "Vehicle" v on v."Registration No" = bv."RegistrationNo"
 where bv."PUDate" < :iDate and v."Vehicle Stock Code" = :iResource
   and bv."Status" not in ('ENQUIRY', 'CANCELLED')
